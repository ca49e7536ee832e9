// Absolute paths of this system's form for tests that only name files (files
// held in memory, folders of a faked environment): localPath("/kit/a.wav")
// is that path on Linux and "C:\kit\a.wav" on Windows, so each system's path
// rules take it for one of its own absolute paths.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vemo::support {

inline std::string localPath(std::string_view slashPath) {
#if defined(_WIN32)
  std::string path = "C:" + std::string(slashPath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
#else
  return std::string(slashPath);
#endif
}

}  // namespace vemo::support
