// One load of samples (a track's new sample, a program, a kit), done in two
// steps so that the render is kept out only for the second:
//
// 1. prepare, without the edit lock: each path is matched to a record of the
//    instance's list (same path, or the same file under another spelling)
//    or read and decoded into a new record, which nothing else sees yet;
// 2. publish, under the edit lock: the new records join the list.
//
// Sample files must be regular files; each is read for the size the system
// reports for it and no more, at most kMaxSampleFileSize bytes, and one
// load takes at most kMaxLoadSampleBytes of new sample memory: a file that
// would pass that is refused like an unreadable one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "drum/engine/drum_sample.h"

namespace vemo::os {
class FileReader;
}

namespace vemo::drum {

inline constexpr size_t kMaxSampleFileSize = size_t{512} << 20;
inline constexpr size_t kMaxLoadSampleBytes = size_t{1} << 30;

class SampleLoad {
 public:
  // list is read (not changed) while preparing; the caller keeps it from
  // changing until publish. files may be null (nothing can be read).
  // budget: the new sample memory this load may take.
  SampleLoad(const SampleList& list, const os::FileReader* files,
             size_t budget = kMaxLoadSampleBytes)
      : list_(list), files_(files), budget_(budget) {}

  // The record that plays path, or null when path names nothing that can
  // be played (too short, ".mp3", missing, unreadable, refused by the
  // decoders, or past the load's memory).
  const DrumSample* prepare(const std::string& path);

  // Moves the records this load read into the list (under the edit lock).
  void publishInto(SampleList& list);

  // Files read by this load, and the memory their samples take.
  int filesRead() const { return filesRead_; }
  size_t bytesRead() const { return bytes_; }

 private:
  const DrumSample* findFresh(const std::string& path, const os::FileIdentity* identity) const;

  const SampleList& list_;
  const os::FileReader* files_;
  size_t budget_;
  std::vector<std::unique_ptr<DrumSample>> fresh_;
  size_t bytes_ = 0;
  int filesRead_ = 0;
};

}  // namespace vemo::drum
