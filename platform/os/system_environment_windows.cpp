// The process environment as an EnvironmentLookup (Windows): the wide
// environment, converted to UTF-8.
#include <windows.h>

#include <vector>

#include "platform/os/special_folders.h"
#include "platform/os/windows_text.h"

namespace vemo::os {

EnvironmentLookup systemEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const std::optional<std::wstring> wideName = windows::wideFromUtf8(name);
    // A name that is not valid UTF-8, or an empty name, reads as unset.
    if (!wideName || wideName->empty()) return std::nullopt;
    std::vector<wchar_t> buffer(256);
    // A buffer that is too small makes the call return the size needed including the terminator,
    // e.g. 301 for a 300-character value; the buffer grows to that and the call repeats, at most
    // four times in all.
    for (int attempt = 0; attempt < 4; ++attempt) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD length = ::GetEnvironmentVariableW(wideName->c_str(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()));
      if (length == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (length < buffer.size()) {
        return windows::utf8FromWide(std::wstring_view(buffer.data(), length));
      }
      buffer.resize(length);
    }
    return std::nullopt;
  };
}

}  // namespace vemo::os
