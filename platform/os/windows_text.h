// Text at the Windows API boundary: our code keeps UTF-8 everywhere and
// converts to and from UTF-16 only where it calls the system's wide-character
// functions. Windows builds only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemo::os::windows {

// Nothing when the text is not valid UTF-8 (or UTF-16), so a mangled name
// never reaches the system as another name.
std::optional<std::wstring> wideFromUtf8(std::string_view text);
std::optional<std::string> utf8FromWide(std::wstring_view text);

// Appends `argument` to a command line so that CommandLineToArgvW and the C
// runtimes split it back as one argument, exactly as given: quoted when it is
// empty or holds blanks or quotes, with backslashes doubled where they precede
// a quote.
void appendQuotedArgument(std::wstring& line, std::wstring_view argument);

// The system's message for an error code (GetLastError), in UTF-8, without
// the trailing line break.
std::string systemErrorText(unsigned long error);

}  // namespace vemo::os::windows
