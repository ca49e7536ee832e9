/*
 * Converts effect library paths between the form stored in chunks and files of this system, lists
 * this system's standard VST folders, and decides whether a local library path may be loaded.
 * localEffectPath and storedEffectPath convert in opposite directions around the effect folder.
 * untrustedReason compares normalEffectPath results against the effect folder, the standard
 * folders and the hand-chosen paths, letter by letter under the case rule of comparable. kWindows
 * is fixed at compile time from the local separator, so each system compiles only its own branches
 * of these tests.
 */
#include "drum/hosting/effect_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/path.h"
#include "platform/os/shared_library.h"
#include "platform/os/utf8_path.h"

namespace vemo::drum {
namespace {

// Whether a stored drive or UNC path names a file of this system (Windows),
// or another system's file found again by name in the effect folder (Linux);
// and the same for a path that starts with '/' the other way round.
constexpr bool kWindows = kLocalSeparator == '\\';

// A letter followed by ':' counts as a drive path on either system, e.g. "C:\VST\Delay.dll" or
// "d:".
bool hasDrive(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
         path[1] == ':';
}

std::string withLocalSeparators(std::string path) {
  // Only the other system's separator is rewritten, so a path that already uses local separators
  // comes back unchanged.
  std::replace(path.begin(), path.end(), kWindows ? '/' : '\\', kLocalSeparator);
  return path;
}

std::string withTrailingSeparator(std::string folder) {
  // An empty folder stays empty rather than becoming a lone separator, so appending a name to it
  // gives a relative name, not a name at the root.
  if (!folder.empty() && !isLocalSeparator(folder.back())) folder += kLocalSeparator;
  return folder;
}

// File names compare as the system compares them: Windows ignores the case
// of (at least) the ASCII letters.
char comparable(char c) {
  // Only 'A' to 'Z' are folded, and only on Windows: 'Q' becomes 'q', while 'Ä' and any other
  // non-ASCII byte compare as they are.
  return kWindows && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithName(const std::string& path, const std::string& prefix) {
  return path.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), path.begin(),
                    [](char a, char b) { return comparable(a) == comparable(b); });
}

// Equal length plus a matching prefix means the whole names are equal under the same case rule.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && startsWithName(a, b);
}

// Components are split at both '/' and '\' on either system, so "a\..\b" is caught on Linux too;
// "..x" and "x.." do not match.
bool hasParentComponent(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    // The loop runs once more past the last separator, so a trailing component is tested: "a/.."
    // gives "a", then ".." at 2 to 4, and returns true.
    const size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// A relative folder never contains anything, because it would depend on the current folder.
bool insideFolder(const std::string& normalPath, const std::string& folder) {
  if (!isAbsolutePath(folder)) return false;
  const std::string prefix = withTrailingSeparator(normalEffectPath(folder));
  // The trailing separator keeps "/vst" from containing "/vst2/x". A size above 1 rules out an
  // empty or root-only prefix, and a longer path rules out the folder itself.
  return prefix.size() > 1 && normalPath.size() > prefix.size() &&
         startsWithName(normalPath, prefix);
}

// The entries of a search path variable, split at the separator; only
// absolute ones count (a relative entry would depend on the current folder).
void addSearchPath(const std::optional<std::string>& value, char separator,
                   bool (*absolute)(std::string_view), std::vector<std::string>& result) {
  if (!value) return;
  size_t start = 0;
  // "/a::/b" yields "/a", "" and "/b"; the empty entry fails the absolute test and is dropped.
  while (start <= value->size()) {
    const size_t end = std::min(value->find(separator, start), value->size());
    const std::string entry = value->substr(start, end - start);
    if (absolute(entry)) result.push_back(entry);
    start = end + 1;
  }
}

// Used for $VST_PATH and $LXVST_PATH entries, which are Linux lists.
bool isLinuxAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

}  // namespace

std::string normalEffectPath(const std::string& path) {
  std::filesystem::path p = os::pathFromUtf8(path);
  if (p.empty()) return {};  // no name of this system (Windows: not valid UTF-8)
  if (!p.is_absolute()) {
    std::error_code error;
    // On failure, the error_code overload returns an empty path, so the result becomes empty as
    // well.
    p = std::filesystem::absolute(p, error);
  }
  // lexically_normal drops "." and collapses separators but keeps a trailing one
  // ("/usr/lib/vst/"), which the loop below strips while the root keeps its own: "/" stays "/".
  std::string text = os::utf8FromPath(p.lexically_normal());
  // Without trailing separators, but a root ("/", "C:\\") keeps its own.
  const size_t root = os::utf8FromPath(p.root_path()).size();
  while (text.size() > std::max<size_t>(root, 1) && isLocalSeparator(text.back())) text.pop_back();
  return text;
}

std::vector<std::string> linuxVstFolders(const os::EnvironmentLookup& environment,
                                         const std::string& home) {
  std::vector<std::string> result;
  // A missing lookup function counts as both variables being unset.
  for (const char* variable : {"VST_PATH", "LXVST_PATH"}) {
    addSearchPath(environment ? environment(variable) : std::nullopt, ':', isLinuxAbsolutePath,
                  result);
  }
  // An empty home adds nothing, instead of "/.vst" at the root.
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

std::vector<std::string> windowsVstFolders(const os::EnvironmentLookup& environment,
                                           const os::SpecialFolders::VstPlaces& places) {
  std::vector<std::string> result;
  // Environment entries come first, then the registered folder, then the fixed places; duplicates
  // are kept.
  addSearchPath(environment ? environment("VST_PATH") : std::nullopt, ';', isWindowsAbsolutePath,
                result);
  if (isWindowsAbsolutePath(places.registered)) result.push_back(places.registered);
  if (isWindowsAbsolutePath(places.programFiles)) {
    result.push_back(places.programFiles + "\\VSTPlugIns");
    result.push_back(places.programFiles + "\\Steinberg\\VSTPlugins");
  }
  if (isWindowsAbsolutePath(places.commonFiles)) {
    result.push_back(places.commonFiles + "\\VST2");
    result.push_back(places.commonFiles + "\\Steinberg\\VST2");
  }
  return result;
}

std::vector<std::string> standardVstFolders(const os::EnvironmentLookup& environment,
                                            const os::SpecialFolders& folders) {
  if constexpr (kWindows) {
    return windowsVstFolders(environment, folders.vstPlaces());
  } else {
    return linuxVstFolders(environment, folders.userHome());
  }
}

// The branch order matters on Windows, where a path of this system is tested first, so that its
// drive is not taken for another system's.
std::string localEffectPath(const std::string& stored, const std::string& effectFolder) {
  if (stored.empty()) return {};
  std::string path;
  if (kWindows && isAbsolutePath(stored)) {
    path = withLocalSeparators(stored);  // a drive or UNC path of this system
  } else if (hasDrive(stored) || (kWindows && stored.front() == '/')) {
    // Another system's absolute path: the library of that name in the effect folder.
    path = withTrailingSeparator(effectFolder) + fileName(stored);
  } else if (!kWindows && stored.front() == '/') {
    path = withLocalSeparators(stored);  // an absolute path of this system
  } else {
    // On Linux, "\Sub\Delay.dll" becomes "/Sub/Delay.dll", loses its leading separators, and
    // becomes "<effect folder>/Sub/Delay.dll" before its extension is replaced.
    std::string relative = withLocalSeparators(stored);  // also "\\Name.dll"
    // When the path is all separators, find_first_not_of gives npos and the whole text is erased,
    // leaving just the effect folder.
    relative.erase(0, relative.find_first_not_of(kLocalSeparator));
    path = withTrailingSeparator(effectFolder) + relative;
  }
  // The extension of another system's libraries becomes ours.
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // The dot must lie after the last separator and not directly after it: "/fx/Sub.d/Delay" and
  // "/fx/.lib" keep their names, and a name without any dot gets no extension added.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
    path.erase(dot);
    path += os::SharedLibrary::extension();
  }
  return path;
}

std::string storedEffectPath(const std::string& local, const std::string& effectFolder) {
  const std::string folder =
      withTrailingSeparator(kWindows ? withLocalSeparators(effectFolder) : effectFolder);
  // On Windows both sides use '\' before comparing, so "C:/fx/a.dll" lies inside "C:\fx".
  const std::string path = kWindows ? withLocalSeparators(local) : local;
  if (!folder.empty() && path.size() > folder.size() && startsWithName(path, folder)) {
    std::string relative = path.substr(folder.size());
    // Stored paths always use '\', e.g. "/fx/Sub/a.so" under "/fx" becomes "Sub\a.so". A path
    // outside the folder is returned as given, not with converted separators.
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
  }
  return local;
}

std::optional<std::string> untrustedReason(const std::string& local, const EffectFolders& folders) {
  if (local.empty()) return std::string("no library path");
  // ".." is tested on the raw text, before normalising, because lexically_normal would remove it
  // and hide the climb.
  if (hasParentComponent(local))
    return "the path \"" + local + "\" climbs out of its folder (\"..\")";
  if (!isAbsolutePath(local)) return "the path \"" + local + "\" is not absolute";
  const std::string normal = normalEffectPath(local);
  if (normal.empty()) return "the path \"" + local + "\" is no file name of this system";
  if (insideFolder(normal, folders.effectFolder)) return std::nullopt;
  for (const std::string& folder : folders.standardFolders) {
    if (insideFolder(normal, folder)) return std::nullopt;
  }
  for (const std::string& chosen : folders.handChosen) {
    // A hand-chosen entry admits only that exact file, not its folder; empty entries are skipped.
    if (!chosen.empty() && sameName(normalEffectPath(chosen), normal)) return std::nullopt;
  }
  return "\"" + local + "\" lies outside the effect folder and the VST folders of this system";
}

}  // namespace vemo::drum
