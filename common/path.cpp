/*
 * Splits and joins file paths as text. fileName, fileTitle and folderOf all cut the path at the
 * point found by folderLength. joinLocalPath and withoutTrailingSeparators work with this system's
 * separator, and the absolute-path tests look only at the first few characters.
 */
#include "common/path.h"

#include <algorithm>

namespace vemo {

namespace {

// Length of the folder part: up to and including the last separator.
size_t folderLength(std::string_view path) {
  // Both separators count on every system, so a Windows path splits the same way on Linux.
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) return slash + 1;
  // No separator but a drive prefix: "C:kick.wav" gives 2, so "C:" is the folder.
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}

}  // namespace

std::string fileName(std::string_view path) { return std::string(path.substr(folderLength(path))); }

std::string fileTitle(std::string_view path) {
  const std::string_view name = path.substr(folderLength(path));
  // rfind gives npos when there is no '.', and substr then keeps the whole name; a name whose only
  // '.' comes first, such as ".wav", gives an empty title.
  return std::string(name.substr(0, name.rfind('.')));
}

std::string folderOf(std::string_view path) {
  return std::string(path.substr(0, folderLength(path)));
}

std::string joinLocalPath(std::string_view folder, std::string_view relative,
                          char relativeSeparator) {
  if (folder.empty()) return {};
  std::string path(folder);
  if (!isLocalSeparator(path.back())) path += kLocalSeparator;
  const size_t start = path.size();
  path.append(relative);
  // Only the appended part is converted; separators in the folder are kept as given.
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), relativeSeparator,
               kLocalSeparator);
  return path;
}

std::string_view withoutTrailingSeparators(std::string_view folder) {
  const bool windowsDrive = kLocalSeparator == '\\' && folder.size() >= 3 && folder[1] == ':' &&
                            isLocalSeparator(folder[2]);
  // The root is never trimmed: "/data//" gives "/data", "///" gives "/", and on Windows "C:\Data\"
  // gives "C:\Data".
  const size_t root = windowsDrive ? 3 : 1;
  while (folder.size() > root && isLocalSeparator(folder.back())) folder.remove_suffix(1);
  return folder;
}

bool isWindowsAbsolutePath(std::string_view path) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && separator(path[2]);
  // The third character must not be a separator, so "\\server" counts as UNC but "///x" does not.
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
