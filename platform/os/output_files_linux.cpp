// Output files on Linux: fopen's "x" (O_CREAT | O_EXCL, no link followed)
// and rename, which replaces its target atomically.
#include <cstdio>

#include "platform/os/output_files.h"

namespace vemo::os {

std::FILE* createNewFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  return std::fopen(path.c_str(), "wbx");
}

bool replaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

}  // namespace vemo::os
