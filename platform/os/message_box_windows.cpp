// Messages without a sink on Windows: a program with a standard error (a
// console tool, a test) gets one line there; a process without one (a host
// with windows only) gets a message box.
#include <windows.h>

#include "platform/os/system_message.h"
#include "platform/os/windows_text.h"

namespace vemo::os {

void showSystemMessage(std::string_view title, std::string_view text) {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error != nullptr && error != INVALID_HANDLE_VALUE &&
      ::GetFileType(error) != FILE_TYPE_UNKNOWN) {
    const std::string line = messageLine(title, text);
    DWORD written = 0;
    ::WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  const std::wstring wideTitle = windows::wideFromUtf8(title).value_or(L"VEMO");
  const std::wstring wideText = windows::wideFromUtf8(text).value_or(L"");
  ::MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(),
                MB_OK | MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace vemo::os
