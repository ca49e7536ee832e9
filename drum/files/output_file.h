// Files the drum machine writes (programs, kits, WAV files), written so that
// a failure never leaves a torn file: the bytes go to a new file beside the
// target, which replaces the target only once everything was written and
// flushed. C file streams, created and moved through platform/os (which
// speaks the system's own file calls); no file is ever read here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace vemo::drum {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an uncommitted file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts writing a file that will replace path, or with exclusive a new
  // file at path that must not exist yet. False when the file cannot be
  // created.
  bool open(const std::string& path, bool exclusive = false);
  // Appends bytes; false after any failure.
  bool write(std::span<const uint8_t> bytes);
  // Overwrites bytes already written, from offset on.
  bool writeAt(uint64_t offset, std::span<const uint8_t> bytes);
  uint64_t size() const { return size_; }
  // Flushes, closes and moves the file to its path. False (and nothing at
  // the path changed) on any failure.
  bool commit();
  // Gives the file up: nothing at the path changes.
  void abandon() { discard(); }

 private:
  void discard();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string temporary_;
  uint64_t size_ = 0;
  bool exclusive_ = false;
  bool failed_ = false;
};

// The whole file at once; true when it is in place.
bool writeWholeFile(const std::string& path, std::span<const uint8_t> bytes);
// The same for a file that must not exist yet: false, and nothing written,
// when something is already at path.
bool writeNewFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace vemo::drum
