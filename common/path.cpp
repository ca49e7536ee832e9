#include "common/path.h"

namespace vemo {

namespace {

// Length of the folder part: up to and including the last separator.
size_t folderLength(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) return slash + 1;
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

}  // namespace

std::string fileName(std::string_view path) { return std::string(path.substr(folderLength(path))); }

std::string fileTitle(std::string_view path) {
  const std::string_view name = path.substr(folderLength(path));
  return std::string(name.substr(0, name.rfind('.')));
}

std::string folderOf(std::string_view path) {
  return std::string(path.substr(0, folderLength(path)));
}

bool isWindowsAbsolutePath(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && separator(path[2]);
  const bool unc =
      path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
  return drive || unc;
}

bool isAbsolutePath(std::string_view path) {
#if defined(_WIN32)
  return isWindowsAbsolutePath(path);
#else
  return !path.empty() && path.front() == '/';
#endif
}

}  // namespace vemo
