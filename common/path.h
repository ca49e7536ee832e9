// Splitting file paths written with "\" or "/" separators (in any mix), and
// with an optional drive prefix such as "C:". The last "\" or "/" separates the
// folder from the file name; without one, the ":" of a drive prefix does.
// A ":" anywhere else is part of a name, as file names may hold it here.
#pragma once

#include <string>
#include <string_view>

namespace vemo {

// The separator this system writes between folder names: '\' on Windows,
// '/' elsewhere. Windows also reads '/' as one.
#if defined(_WIN32)
inline constexpr char kLocalSeparator = '\\';
#else
inline constexpr char kLocalSeparator = '/';
#endif

// Whether c separates folder names in a path of this system.
constexpr bool isLocalSeparator(char c) { return c == '/' || c == kLocalSeparator; }

// A path below a folder of this system: the folder, one local separator (none
// added when the folder ends with one), then the relative path with every
// `relativeSeparator` written as the local separator. On Windows
// ("C:\Data", "VEMO Studio/Programs/") gives "C:\Data\VEMO Studio\Programs\",
// on Linux ("/data", ...) gives "/data/VEMO Studio/Programs/". An empty folder
// gives an empty path.
std::string joinLocalPath(std::string_view folder, std::string_view relative,
                          char relativeSeparator = '/');

// The folder without its trailing local separators; a root keeps its own
// ("/", and on Windows "C:\" too): without it the path would name another
// folder.
std::string_view withoutTrailingSeparators(std::string_view folder);

// The text after the last separator: "C:\Kits\kick.wav" -> "kick.wav".
std::string fileName(std::string_view path);

// The file name without its last "." and what follows; the whole name when it
// has no ".": "C:\Kits\kick.old.wav" -> "kick.old".
std::string fileTitle(std::string_view path);

// The text up to and including the last separator, empty when there is none:
// "C:\Kits\kick.wav" -> "C:\Kits\", "/home/kits/kick.wav" -> "/home/kits/",
// "C:kick.wav" -> "C:". Appending a file name gives a path in the same folder.
std::string folderOf(std::string_view path);

// Whether the path names a file without a current folder: on Linux a path
// that starts with "/"; on Windows a drive path ("C:\", "C:/") or a UNC path
// ("\\server\share", "//server/share"). A stored path that starts with a
// single "\" is relative to the application folder on every system.
bool isAbsolutePath(std::string_view path);

// Whether the path is absolute by Windows' rules (drive or UNC path), on any
// system: for code that reads paths written on Windows.
bool isWindowsAbsolutePath(std::string_view path);

}  // namespace vemo
