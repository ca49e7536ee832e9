// Desktop opening on Windows: ShellExecuteW for documents and web pages, and
// CreateProcessW for helper programs, each argument quoted so the program's
// C runtime reads it back exactly as given. Nothing goes through a command
// shell.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "platform/os/desktop_open.h"
#include "platform/os/windows_text.h"

namespace vemo::os {
bool launchDetached(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty() || program.find('\0') != std::string::npos) return false;
  const std::optional<std::wstring> wideProgram = windows::wideFromUtf8(program);
  if (!wideProgram) return false;
  std::wstring line;
  windows::appendQuotedArgument(line, *wideProgram);
  for (const std::string& argument : arguments) {
    if (argument.find('\0') != std::string::npos) return false;
    const std::optional<std::wstring> wide = windows::wideFromUtf8(argument);
    if (!wide) return false;
    line += L' ';
    windows::appendQuotedArgument(line, *wide);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No handle is inherited; the program is looked up the system's way
  // (application name null), with its own console-less process group.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                        &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

bool openWithDesktop(const std::string& documentOrUrl) {
  if (documentOrUrl.empty() || documentOrUrl.front() == '-' ||
      documentOrUrl.find('\0') != std::string::npos) {
    return false;
  }
  const std::optional<std::wstring> target = windows::wideFromUtf8(documentOrUrl);
  if (!target) return false;
  const HINSTANCE result =
      ::ShellExecuteW(nullptr, L"open", target->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace vemo::os
