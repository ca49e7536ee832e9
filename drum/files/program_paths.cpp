/*
 * Converts sample paths between this system's form and the stored form, storing a path below the
 * application folder relative to it. Both stored forms pass through fitting. localSamplePath joins
 * relative stored paths onto the folder and drops other systems' absolute paths.
 */
#include "drum/files/program_paths.h"

#include <algorithm>
#include <cctype>

#include "common/path.h"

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

// A path must leave room for the field's NUL, so 255 bytes fit and 256 give an empty string.
std::string fitting(std::string path) {
  return path.size() < kPathFieldSize ? path : std::string();
}

}  // namespace

std::string storedSamplePath(std::string_view localPath, std::string_view applicationFolder) {
  const std::string_view folder = withoutTrailingSeparators(applicationFolder);
  // Inside the folder means below it: the folder's text followed by a separator.
  if (!folder.empty() && folder != "/" && localPath.size() > folder.size() + 1 &&
      localPath.substr(0, folder.size()) == folder && isLocalSeparator(localPath[folder.size()])) {
    // With folder /app and /app/Samples/kick.wav, the substring is /Samples/kick.wav and becomes
    // \Samples\kick.wav; its leading separator is kept as the relative marker.
    return fitting(withSeparators(localPath.substr(folder.size()), '/', '\\'));
  }
  return fitting(std::string(localPath));
}

std::string localSamplePath(std::string_view storedPath, std::string_view applicationFolder) {
  if (storedPath.empty()) return {};
  if (isAbsolutePath(storedPath)) return std::string(storedPath);
  // Another system's absolute path: the file is missing here.
  if (isDrivePath(storedPath) || storedPath.front() == '/') return {};
  const std::string_view folder = withoutTrailingSeparators(applicationFolder);
  if (folder.empty()) return {};
  if (storedPath.front() == '\\') storedPath.remove_prefix(1);
  if (storedPath.empty()) return {};
  return joinLocalPath(folder, storedPath, '\\');
}

std::string storedApplicationRelative(std::string_view name) {
  std::string stored;
  stored.reserve(name.size() + 1);
  stored.push_back('\\');
  stored.append(name);
  return fitting(std::move(stored));
}

}  // namespace vemo::drum
