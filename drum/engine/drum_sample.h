// The samples of one drum machine instance: one record per distinct file,
// signed 16-bit mono frames at the file's own rate, shared by every track
// that names the same path. The list only grows while the instance lives and
// is changed only under the edit lock, so a voice's index (and the record it
// points to) stays valid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::drum {

struct DrumSample {
  std::string path;  // the key of the list
  std::vector<int16_t> data;
  bool pending = true;  // until the file was read successfully
  float sampleRate = 44100.0f;

  int frames() const { return static_cast<int>(data.size()); }
};

class SampleList {
 public:
  // Index of the record whose path equals path exactly (case-sensitive), or -1.
  int find(std::string_view path) const;

  // Appends a complete record; returns its index.
  int append(std::unique_ptr<DrumSample> sample);

  const DrumSample* at(int index) const {
    return index >= 0 && index < size() ? samples_[static_cast<size_t>(index)].get() : nullptr;
  }
  int size() const { return static_cast<int>(samples_.size()); }

 private:
  std::vector<std::unique_ptr<DrumSample>> samples_;
};

}  // namespace vemo::drum
