// Reading a whole file into memory, behind an interface that tests can fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vemo::os {

class FileReader {
 public:
  // Largest file read by default; larger files are refused rather than read.
  static constexpr size_t kDefaultMaxSize = size_t{1} << 30;

  virtual ~FileReader() = default;

  // The whole content of the regular file at path. Nothing when the path is
  // empty, names no regular file (folders, devices and pipes are refused
  // without blocking), cannot be read whole, or holds more than maxSize bytes.
  virtual std::optional<std::vector<uint8_t>> readWholeFile(
      const std::string& path, size_t maxSize = kDefaultMaxSize) const = 0;
};

// The system's files.
const FileReader& systemFileReader();

}  // namespace vemo::os
