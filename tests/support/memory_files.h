// Files held in memory behind the file-reading interface, so engine tests,
// fuzz targets and benchmarks load samples and programs without a disk.
// Paths that differ only by "." and ".." components name the same file, as on
// a disk, and each file has an identity of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/file_reader.h"

namespace vemo::support {

class MemoryFiles : public os::FileReader {
 public:
  std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path,
                                                    size_t maxSize) const override {
    ++reads;
    if (onRead) onRead(path);
    const auto found = find(path);
    if (found == files.end() || found->second.size() > maxSize) return std::nullopt;
    return found->second;
  }
  std::optional<os::FileIdentity> identify(const std::string& path) const override {
    const auto found = find(path);
    if (found == files.end()) return std::nullopt;
    os::FileIdentity identity;
    identity.inode = std::hash<std::string>{}(found->first);
    identity.size = found->second.size();
    return identity;
  }
  std::map<std::string, std::vector<uint8_t>>::const_iterator find(const std::string& path) const {
    const auto exact = files.find(path);
    return exact != files.end()
               ? exact
               : files.find(std::filesystem::path(path).lexically_normal().string());
  }

  std::map<std::string, std::vector<uint8_t>> files;
  mutable int reads = 0;                           // calls of readWholeFile, found or not
  std::function<void(const std::string&)> onRead;  // called at every read, before it
};

}  // namespace vemo::support
