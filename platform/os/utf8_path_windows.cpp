/*
 * Converts through UTF-16; text that fails to convert becomes an empty path or an empty string,
 * never another name.
 */
#include "platform/os/utf8_path.h"

#include "platform/os/windows_text.h"

namespace vemo::os {

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(windows::wideFromUtf8(text).value_or(std::wstring()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
  return windows::utf8FromWide(path.native()).value_or(std::string());
}

}  // namespace vemo::os
