// The arguments a program was started with, as UTF-8 text. On Windows the
// C runtime hands main() its arguments in the ANSI code page, which cannot
// hold every file name (and the rest of our code reads text as UTF-8); the
// arguments are read again from the wide-character command line there.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vemo::os {

// argv[0..argc) in UTF-8; nothing when an argument is not valid text (a
// broken UTF-16 name on Windows), so it is refused, never altered.
std::optional<std::vector<std::string>> commandLineArguments(int argc, char** argv);

}  // namespace vemo::os
