#include "drum/files/program_paths.h"

#include <algorithm>
#include <cctype>

namespace vemo::drum {
namespace {

bool isDrivePath(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
         path[1] == ':';
}

std::string withSeparators(std::string_view path, char from, char to) {
  std::string out(path);
  std::replace(out.begin(), out.end(), from, to);
  return out;
}

// The application folder without trailing separators.
std::string_view trimmedFolder(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}

std::string fitting(std::string path) {
  return path.size() < kPathFieldSize ? path : std::string();
}

}  // namespace

std::string storedSamplePath(std::string_view localPath, std::string_view applicationFolder) {
  const std::string_view folder = trimmedFolder(applicationFolder);
  // Inside the folder means below it: the folder's text followed by a separator.
  if (!folder.empty() && folder != "/" && localPath.size() > folder.size() + 1 &&
      localPath.substr(0, folder.size()) == folder && localPath[folder.size()] == '/') {
    return fitting(withSeparators(localPath.substr(folder.size()), '/', '\\'));
  }
  return fitting(std::string(localPath));
}

std::string localSamplePath(std::string_view storedPath, std::string_view applicationFolder) {
  if (storedPath.empty() || isDrivePath(storedPath)) return {};
  if (storedPath.front() == '/') return std::string(storedPath);
  const std::string_view folder = trimmedFolder(applicationFolder);
  if (folder.empty()) return {};
  if (storedPath.front() == '\\') storedPath.remove_prefix(1);
  if (storedPath.empty()) return {};
  std::string local(folder);
  if (local.back() != '/') local += '/';
  local += withSeparators(storedPath, '\\', '/');
  return local;
}

std::string storedApplicationRelative(std::string_view name) {
  std::string stored;
  stored.reserve(name.size() + 1);
  stored.push_back('\\');
  stored.append(name);
  return fitting(std::move(stored));
}

}  // namespace vemo::drum
