// The standard folders on Windows: the environment first (so tests and users
// can move them), else the known-folder API.
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include <utility>

#include "common/path.h"
#include "platform/os/special_folders.h"
#include "platform/os/windows_text.h"

namespace vemo::os {
namespace {

std::string knownFolder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  std::string result;
  if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path != nullptr) {
    result = windows::utf8FromWide(path).value_or(std::string());
  }
  ::CoTaskMemFree(path);
  return isAbsolutePath(result) ? result : std::string();
}

std::string withoutTrailingSeparators(std::string folder) {
  // "C:\" keeps its separator: "C:" alone would mean the drive's current folder.
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace

SpecialFolders::SpecialFolders(EnvironmentLookup environment)
    : environment_(std::move(environment)) {}

std::string SpecialFolders::absoluteVariable(const char* name) const {
  const std::optional<std::string> value = environment_ ? environment_(name) : std::nullopt;
  if (!value || !isAbsolutePath(*value)) {
    return {};
  }
  return withoutTrailingSeparators(*value);
}

std::string SpecialFolders::userHome() const {
  const std::string home = absoluteVariable("USERPROFILE");
  return home.empty() ? withoutTrailingSeparators(knownFolder(FOLDERID_Profile)) : home;
}

std::string SpecialFolders::dataBase() const {
  const std::string programs = absoluteVariable("ProgramFiles");
  return programs.empty() ? withoutTrailingSeparators(knownFolder(FOLDERID_ProgramFiles))
                          : programs;
}

std::string SpecialFolders::configBase() const {
  const std::string data = absoluteVariable("APPDATA");
  return data.empty() ? withoutTrailingSeparators(knownFolder(FOLDERID_RoamingAppData)) : data;
}

std::string SpecialFolders::defaultEffectFolder() const {
  const std::string programs = absoluteVariable("ProgramFiles");
  return programs.empty() ? std::string() : programs + "\\VSTPlugIns\\VEMO Effects\\";
}

}  // namespace vemo::os
