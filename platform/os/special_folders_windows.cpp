// The standard folders on Windows: the environment first (so tests and users
// can move them), else the known-folder API.
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include <string_view>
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

// Known folders and registry values may end in a separator; "C:\" keeps its
// own ("C:" alone would mean the drive's current folder).
std::string trimmedFolder(std::string_view folder) {
  return std::string(withoutTrailingSeparators(folder));
}

// HKEY_LOCAL_MACHINE\SOFTWARE\VST "VSTPluginsPath" (a 32-bit process reads
// the 32-bit view, as it loads 32-bit libraries). RRF_RT_REG_SZ also accepts
// a REG_EXPAND_SZ value and expands its variables.
std::string registeredVstFolder() {
  std::wstring value(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LSTATUS status = ::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VST", L"VSTPluginsPath",
                                          RRF_RT_REG_SZ, nullptr, value.data(), &size);
    if (status == ERROR_MORE_DATA && size <= 64 * 1024) {
      value.resize(size / sizeof(wchar_t) + 1);
      continue;
    }
    if (status != ERROR_SUCCESS) return {};
    value.resize(::wcsnlen(value.c_str(), size / sizeof(wchar_t)));
    const std::string folder = windows::utf8FromWide(value).value_or(std::string());
    return isAbsolutePath(folder) ? trimmedFolder(folder) : std::string();
  }
  return {};
}

}  // namespace

SpecialFolders::SpecialFolders(EnvironmentLookup environment)
    : environment_(std::move(environment)) {}

std::string SpecialFolders::absoluteVariable(const char* name) const {
  const std::optional<std::string> value = environment_ ? environment_(name) : std::nullopt;
  if (!value || !isAbsolutePath(*value)) {
    return {};
  }
  return trimmedFolder(*value);
}

std::string SpecialFolders::userHome() const {
  const std::string home = absoluteVariable("USERPROFILE");
  return home.empty() ? trimmedFolder(knownFolder(FOLDERID_Profile)) : home;
}

std::string SpecialFolders::dataBase() const {
  const std::string programs = absoluteVariable("ProgramFiles");
  return programs.empty() ? trimmedFolder(knownFolder(FOLDERID_ProgramFiles)) : programs;
}

std::string SpecialFolders::configBase() const {
  const std::string data = absoluteVariable("APPDATA");
  return data.empty() ? trimmedFolder(knownFolder(FOLDERID_RoamingAppData)) : data;
}

std::string SpecialFolders::defaultEffectFolder() const {
  const std::string programs = absoluteVariable("ProgramFiles");
  return programs.empty() ? std::string() : programs + "\\VSTPlugIns\\VEMO Effects\\";
}

SpecialFolders::VstPlaces SpecialFolders::vstPlaces() const {
  VstPlaces places;
  places.programFiles = dataBase();
  places.commonFiles = absoluteVariable("CommonProgramFiles");
  if (places.commonFiles.empty()) {
    places.commonFiles = trimmedFolder(knownFolder(FOLDERID_ProgramFilesCommon));
  }
  places.registered = registeredVstFolder();
  return places;
}

}  // namespace vemo::os
