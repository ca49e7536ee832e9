// The command runner on Windows: CreateProcessW with every argument quoted by
// the C runtime's rules (no command shell), stdout and stderr on one pipe.
#include <windows.h>

#include <array>
#include <cwchar>

#include "platform/os/windows_text.h"
#include "tests/support/command_run.h"

namespace vemo::support {
namespace {

using os::windows::wideFromUtf8;

bool sameName(std::wstring_view entry, std::wstring_view name) {
  return entry.size() > name.size() && entry[name.size()] == L'=' &&
         ::_wcsnicmp(entry.data(), name.data(), name.size()) == 0;
}

// The child's environment block: ours, with the changes replacing variables
// of the same name (names compare without case on Windows).
std::optional<std::wstring> environmentBlock(const std::vector<EnvironmentSetting>& changes) {
  std::vector<std::wstring> entries;
  if (wchar_t* strings = ::GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1)
      entries.emplace_back(entry);
    ::FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : changes) {
    const std::optional<std::wstring> wideName = wideFromUtf8(name);
    const std::optional<std::wstring> wideValue = wideFromUtf8(value);
    if (!wideName || !wideValue) return std::nullopt;
    std::erase_if(entries, [&](const std::wstring& entry) { return sameName(entry, *wideName); });
    entries.push_back(*wideName + L"=" + *wideValue);
  }
  std::wstring block;
  for (const std::wstring& entry : entries) block.append(entry).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

CommandRun runCommand(const std::vector<std::string>& command,
                      const std::vector<EnvironmentSetting>& environment) {
  CommandRun result;
  if (command.empty()) return result;
  const std::optional<std::wstring> program = wideFromUtf8(command.front());
  std::wstring line;
  for (const std::string& argument : command) {
    const std::optional<std::wstring> wide = wideFromUtf8(argument);
    if (!program || !wide || argument.find('\0') != std::string::npos) return result;
    if (!line.empty()) line += L' ';
    os::windows::appendQuotedArgument(line, *wide);
  }
  std::optional<std::wstring> block = environmentBlock(environment);
  if (!block) return result;

  // Only the pipe's write end and the empty input are inheritable.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return result;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                                        block->data(), nullptr, &startup, &process);
  ::CloseHandle(writeEnd);
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (!started) {
    ::CloseHandle(readEnd);
    return result;
  }
  std::array<char, 4096> buffer;
  DWORD read = 0;
  while (::ReadFile(readEnd, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) &&
         read > 0) {
    for (DWORD i = 0; i < read; ++i) {
      // The C runtime writes text as "\r\n": lines end in '\n' as on other systems.
      if (buffer[i] == '\n' && !result.output.empty() && result.output.back() == '\r')
        result.output.pop_back();
      result.output += buffer[i];
    }
  }
  ::CloseHandle(readEnd);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  // An exception code (0xC0000005 and the like) means the program did not exit.
  if (::GetExitCodeProcess(process.hProcess, &code) && code < 0xC0000000u)
    result.exitCode = static_cast<int>(code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return result;
}

}  // namespace vemo::support
