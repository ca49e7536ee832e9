/*
 * Rebuilds the arguments from the wide-character command line, ignoring argc and argv, and
 * converts each one to UTF-8.
 */
#include "platform/os/command_line.h"

#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include "platform/os/windows_text.h"

namespace vemo::os {

std::optional<std::vector<std::string>> commandLineArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::nullopt;
  std::optional<std::vector<std::string>> arguments(std::in_place);
  // A failed conversion resets the result, which also ends the loop, so one bad argument refuses
  // them all.
  for (int i = 0; i < count && arguments; ++i) {
    std::optional<std::string> text = windows::utf8FromWide(wide[i]);
    if (text) {
      arguments->push_back(std::move(*text));
    } else {
      arguments.reset();
    }
  }
  ::LocalFree(wide);
  return arguments;
}

}  // namespace vemo::os
