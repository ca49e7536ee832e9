/*
 * Converts between UTF-8 and UTF-16 with the system's code-page functions, quotes arguments for a
 * wide command line, and turns error codes into message text. Both converters first ask for the
 * size needed, then fill a string of exactly that size, and give nothing when the input is invalid
 * or either call fails. systemErrorText uses the UTF-16 to UTF-8 converter and falls back to a
 * numbered text when the system has no message.
 */
#include "platform/os/windows_text.h"

#include <windows.h>

#include <climits>

namespace vemo::os::windows {

std::optional<std::wstring> wideFromUtf8(std::string_view text) {
  // The system converters fail on zero-length input, so empty text is answered here; input longer
  // than INT_MAX cannot be passed as the int length.
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int needed =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                            needed) != needed) {
    return std::nullopt;
  }
  return wide;
}

void appendQuotedArgument(std::wstring& line, std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += argument;
    return;
  }
  line += L'"';
  // Backslashes are only counted until the next character shows whether they precede a quote: two
  // before a quote become five and then the quote, while two before a letter stay two.
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      line.append(backslashes * 2 + 1, L'\\');
    else
      line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // Trailing backslashes sit right before the closing quote, so they are doubled: an argument
  // ending in one backslash ends in two.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::optional<std::string> utf8FromWide(std::wstring_view text) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int needed = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length,
                                           nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::nullopt;
  std::string utf8(static_cast<size_t>(needed), '\0');
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, utf8.data(), needed,
                            nullptr, nullptr) != needed) {
    return std::nullopt;
  }
  return utf8;
}

std::string systemErrorText(unsigned long error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) {
    text = utf8FromWide(std::wstring_view(buffer, length)).value_or(std::string());
  }
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "system error " + std::to_string(error);
  return text;
}

}  // namespace vemo::os::windows
