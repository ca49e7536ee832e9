// The samples of one drum machine instance: one record per distinct file,
// signed 16-bit mono frames at the file's own rate, shared by every track
// that names the same file (under any spelling of its path).
//
// A record never changes once it is in the list. The list changes only
// under the edit lock (and the instance's state lock): records read by a
// load are added when the load publishes, and records no voice plays any
// more are taken out then, to be freed once the lock is lowered (never on
// the audio thread). A voice's index is renewed whenever the list changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file_reader.h"

namespace vemo::drum {

struct DrumSample {
  std::string path;  // the path it was first read from
  std::vector<int16_t> data;
  bool pending = true;  // until the file was read successfully
  float sampleRate = 44100.0f;
  // The file it was read from, when the reader could tell.
  bool identified = false;
  os::FileIdentity identity;

  int frames() const { return static_cast<int>(data.size()); }
  size_t bytes() const { return data.size() * sizeof(int16_t); }
};

class SampleList {
 public:
  // Index of the record whose path equals path exactly (case-sensitive), or -1.
  int find(std::string_view path) const;
  // Index of the record read from the file with this identity, or -1.
  int findFile(const os::FileIdentity& identity) const;
  // Index of the record, or -1 when it is not in the list.
  int indexOf(const DrumSample* sample) const;

  // Appends a complete record; returns its index.
  int append(std::unique_ptr<DrumSample> sample);

  // Takes out every record for which used(record) is false and hands them
  // to the caller, who frees them when the render can no longer reach them.
  template <typename Used>
  std::vector<std::unique_ptr<DrumSample>> takeUnused(Used used) {
    std::vector<std::unique_ptr<DrumSample>> unused;
    size_t kept = 0;
    for (auto& sample : samples_) {
      if (used(sample.get())) {
        samples_[kept++] = std::move(sample);
      } else {
        unused.push_back(std::move(sample));
      }
    }
    samples_.resize(kept);
    return unused;
  }

  const DrumSample* at(int index) const {
    return index >= 0 && index < size() ? samples_[static_cast<size_t>(index)].get() : nullptr;
  }
  int size() const { return static_cast<int>(samples_.size()); }
  // The memory the frames of every record take.
  size_t bytes() const;

 private:
  std::vector<std::unique_ptr<DrumSample>> samples_;
};

}  // namespace vemo::drum
