/*
 * Sets USERPROFILE, APPDATA and ProgramFiles in both the system's and the C runtime's environment,
 * and redirects HKEY_CURRENT_USER to a fresh subkey that the destructor deletes.
 */
#include <windows.h>
// After windows.h:
#include <process.h>
#include <stdlib.h>

#include <atomic>

#include "platform/os/windows_text.h"
#include "tests/support/scratch_user.h"

namespace vemo::support {

void setEnvironment(const std::string& name, const std::string& value) {
  // A name or value that is not valid UTF-8 becomes empty.
  const std::wstring wideName = os::windows::wideFromUtf8(name).value_or(std::wstring());
  const std::wstring wideValue = os::windows::wideFromUtf8(value).value_or(std::wstring());
  ::SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str());
  ::_wputenv_s(wideName.c_str(), wideValue.c_str());  // the C runtime's copy (getenv)
}

std::vector<EnvironmentSetting> ScratchUser::environmentFor(const std::filesystem::path& home) {
  return {{"USERPROFILE", home.string()},
          {"APPDATA", (home / "config").string()},
          {"ProgramFiles", (home / "data").string()}};
}

ScratchUser::ScratchUser(const std::filesystem::path& home)
    : home_(home), environment_(environmentFor(home)) {
  for (const auto& [name, value] : environment_) setEnvironment(name, value);
  static std::atomic<int> counter{0};
  // The process id plus a counter keeps keys apart across parallel test processes and several
  // users in one process, e.g. user-4120-1, then user-4120-2.
  registryKey_ = L"Software\\VEMO Tests\\user-" + std::to_wstring(::_getpid()) + L"-" +
                 std::to_wstring(++counter);
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, registryKey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
    ::RegOverridePredefKey(HKEY_CURRENT_USER, key);
    ::RegCloseKey(key);
  }
}

// The override is lifted first, so both deletes address the real user's key, where the scratch key
// lives.
ScratchUser::~ScratchUser() {
  ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, registryKey_.c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, registryKey_.c_str());
}

}  // namespace vemo::support
