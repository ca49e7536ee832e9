#include "drum/hosting/effect_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/path.h"
#include "platform/os/shared_library.h"

namespace vemo::drum {
namespace {

// Whether a stored drive or UNC path names a file of this system (Windows),
// or another system's file found again by name in the effect folder (Linux).
#if defined(_WIN32)
constexpr bool kDrivePathsAreOwn = true;
#else
constexpr bool kDrivePathsAreOwn = false;
#endif

bool hasDrive(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
         path[1] == ':';
}

std::string withSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string withTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

bool hasParentComponent(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

bool insideFolder(const std::string& normalPath, const std::string& folder) {
  if (!isAbsolutePath(folder)) return false;
  const std::string prefix = withTrailingSlash(normalEffectPath(folder));
  return prefix.size() > 1 && normalPath.size() > prefix.size() && normalPath.starts_with(prefix);
}

}  // namespace

std::string normalEffectPath(const std::string& path) {
  std::filesystem::path p(path);
  if (!p.is_absolute()) {
    std::error_code error;
    p = std::filesystem::absolute(p, error);
  }
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::vector<std::string> standardVstFolders(const os::EnvironmentLookup& environment,
                                            const os::SpecialFolders& folders) {
  std::vector<std::string> result;
  for (const char* variable : {"VST_PATH", "LXVST_PATH"}) {
    const std::optional<std::string> value = environment ? environment(variable) : std::nullopt;
    if (!value) continue;
    size_t start = 0;
    while (start <= value->size()) {
      const size_t end = std::min(value->find(':', start), value->size());
      const std::string entry = value->substr(start, end - start);
      if (!entry.empty() && entry.front() == '/') result.push_back(entry);
      start = end + 1;
    }
  }
  const std::string home = folders.userHome();
  if (!home.empty()) {
    result.push_back(home + "/.vst");
    result.push_back(home + "/.lxvst");
  }
  for (const char* folder :
       {"/usr/lib/vst", "/usr/lib/lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst"}) {
    result.emplace_back(folder);
  }
  return result;
}

std::string localEffectPath(const std::string& stored, const std::string& effectFolder) {
  if (stored.empty()) return {};
  std::string path;
  const bool ownAbsolute = kDrivePathsAreOwn && isAbsolutePath(stored);
  if (ownAbsolute) {
    path = stored;  // an absolute path of this system (Windows: drive or UNC)
  } else if (hasDrive(stored)) {
    path = withTrailingSlash(effectFolder) + fileName(stored);
  } else {
    path = withSlashes(stored);
    if (path.front() != '/' || stored.front() == '\\') {
      while (!path.empty() && path.front() == '/') path.erase(path.begin());
      path = withTrailingSlash(effectFolder) + path;
    }
  }
  // The extension of another system's libraries becomes ours.
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
    path.erase(dot);
    path += os::SharedLibrary::extension();
  }
  return path;
}

std::string storedEffectPath(const std::string& local, const std::string& effectFolder) {
  const std::string folder = withTrailingSlash(effectFolder);
  if (!folder.empty() && local.size() > folder.size() && local.starts_with(folder)) {
    std::string relative = local.substr(folder.size());
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
  }
  return local;
}

std::optional<std::string> untrustedReason(const std::string& local, const EffectFolders& folders) {
  if (local.empty()) return std::string("no library path");
  if (hasParentComponent(local))
    return "the path \"" + local + "\" climbs out of its folder (\"..\")";
  if (!isAbsolutePath(local)) return "the path \"" + local + "\" is not absolute";
  const std::string normal = normalEffectPath(local);
  if (insideFolder(normal, folders.effectFolder)) return std::nullopt;
  for (const std::string& folder : folders.standardFolders) {
    if (insideFolder(normal, folder)) return std::nullopt;
  }
  for (const std::string& chosen : folders.handChosen) {
    if (!chosen.empty() && normalEffectPath(chosen) == normal) return std::nullopt;
  }
  return "\"" + local + "\" lies outside the effect folder and the VST folders of this system";
}

}  // namespace vemo::drum
