// The text syntax of pattern files: lines cut at "\n", fields terminated by
// ";", numbers in C-locale printf/strtol/strtod form.
//
// Reading rules. Only fields terminated by ";" count: what follows the last
// ";" of a line (such as its carriage return) is dropped. A NUL byte ends
// the line's fields. A field keeps at most 512 characters. Numbers parse as
// the C library's strtol and strtod do in the "C" locale (leading white
// space, a sign, the longest number prefix; a field that does not start
// with a number reads as 0), whatever locale the host process has set;
// integers beyond the 32-bit range are held to it, and floating-point
// values that are not finite (inf, nan, or beyond the float range) read as
// 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vemo::drum {

inline constexpr size_t kMaxFieldLength = 512;

// The fields of one line, read front to back.
class PatternFields {
 public:
  // line: one line without its "\n".
  explicit PatternFields(std::string_view line);

  size_t count() const { return count_; }
  // Index of the field next() returns.
  size_t index() const { return index_; }
  bool atEnd() const { return index_ >= count_; }

  // The next field (empty once every field was read).
  std::string_view next();
  void skip(size_t fields);
  int32_t nextInt();
  double nextFloat();

 private:
  std::string_view rest_;  // the unread fields, each with its ";"
  size_t count_ = 0;
  size_t index_ = 0;
};

int32_t parseIntField(std::string_view field);
double parseFloatField(std::string_view field);
// A parsed float value as the integer it feeds: truncated toward zero and
// held to the 32-bit range.
int32_t truncateToInt(double value);

// Calls lineHandler(std::string_view line) for every line of a file, front
// to back, until it returns false.
template <typename LineHandler>
void forEachLine(std::span<const uint8_t> file, LineHandler&& lineHandler) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!lineHandler(text.substr(start, end - start))) return;
    start = end + 1;
  }
}

// Writing: fields appended to a line, each with its ";".
class PatternLineWriter {
 public:
  explicit PatternLineWriter(std::string& out) : out_(out) {}
  void text(std::string_view value);
  void integer(int64_t value);    // "%i"
  void integerPart(float value);  // "%i" of the value's integer part
  void fixed4(float value);       // "%.4f"
  void endLine() { out_ += "\r\n"; }

 private:
  std::string& out_;
};

}  // namespace vemo::drum
