// File names as our code keeps them (UTF-8 text) and as the standard library
// opens them (std::filesystem::path). A path built from a std::string reads
// the bytes in the ANSI code page on Windows, which cannot hold every name
// and reads UTF-8 wrongly: these two convert as UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vemo::os {

// The path a UTF-8 name gives. On Windows, text that is not valid UTF-8
// gives an empty path (which names no file), never another name; Linux
// names are bytes and pass as they are.
std::filesystem::path pathFromUtf8(std::string_view text);

// A path as UTF-8 text (empty on Windows for a name that is not valid
// UTF-16).
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace vemo::os
