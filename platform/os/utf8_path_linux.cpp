/*
 * Linux names are bytes, so both conversions pass them through unchanged.
 */
#include "platform/os/utf8_path.h"

namespace vemo::os {

std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(text); }

std::string utf8FromPath(const std::filesystem::path& path) { return path.native(); }

}  // namespace vemo::os
