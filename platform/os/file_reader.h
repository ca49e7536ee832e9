// Reading a whole file into memory, behind an interface that tests can fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vemo::os {

// What tells one file from another whatever path names it: two spellings of
// one path (".", "..", links) give the same identity, and a file changed in
// place gives a new one (its size or time of last change differ).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t changedNs = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class FileReader {
 public:
  // Largest file read by default; larger files are refused rather than read.
  static constexpr size_t kDefaultMaxSize = size_t{1} << 30;

  virtual ~FileReader() = default;

  // The whole content of the regular file at path: as many bytes as the
  // file's size when it was opened, no more. Nothing when the path is
  // empty, names no regular file (folders, devices and pipes are refused
  // without blocking), cannot be read whole, or holds more than maxSize
  // bytes.
  virtual std::optional<std::vector<uint8_t>> readWholeFile(
      const std::string& path, size_t maxSize = kDefaultMaxSize) const = 0;

  // The identity of the regular file at path, read without opening it for
  // reading; nothing when the path names no regular file or the reader
  // cannot tell.
  virtual std::optional<FileIdentity> identify(const std::string& /*path*/) const {
    return std::nullopt;
  }
};

// The system's files.
const FileReader& systemFileReader();

}  // namespace vemo::os
