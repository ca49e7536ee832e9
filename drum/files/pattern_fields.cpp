/*
 * Splits a line into fields each ended by ';' and reads numbers from them leniently, giving 0 for
 * what does not parse and saturating on overflow. It also writes fields back. PatternFields keeps
 * the unread rest of the line and moves through it with next.
 */
#include "drum/files/pattern_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vemo::drum {
namespace {

constexpr char kTerminator = ';';

bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

PatternFields::PatternFields(std::string_view line) {
  const size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);
  // Text after the last ';' is no field: "1;2;x" keeps "1;2;" with 2 fields, and a line without
  // ';' has none.
  const size_t last = line.rfind(kTerminator);
  if (last == std::string_view::npos) return;
  rest_ = line.substr(0, last + 1);
  count_ = static_cast<size_t>(std::count(rest_.begin(), rest_.end(), kTerminator));
}

std::string_view PatternFields::next() {
  if (atEnd()) return {};
  const size_t end = rest_.find(kTerminator);
  // A long field is cut to kMaxFieldLength, yet the rest still moves past all of it.
  const std::string_view field = rest_.substr(0, std::min(end, kMaxFieldLength));
  rest_ = rest_.substr(end + 1);
  ++index_;
  return field;
}

void PatternFields::skip(size_t fields) {
  for (size_t i = 0; i < fields && !atEnd(); ++i) next();
}

int32_t PatternFields::nextInt() { return parseIntField(next()); }

double PatternFields::nextFloat() { return parseFloatField(next()); }

int32_t parseIntField(std::string_view field) {
  std::string_view text = skipSpace(field);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Digits only from here (from_chars would take a second sign).
  if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
  uint64_t magnitude = 0;
  // "12abc" reads 12, since from_chars stops at the first non-digit.
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
  // Saturates: "-2147483648" fits exactly, while "3000000000" gives the int32 maximum.
  if (parsed.ec == std::errc::result_out_of_range || magnitude > kLargest + (negative ? 1 : 0)) {
    return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                  : static_cast<int32_t>(magnitude);
}

double parseFloatField(std::string_view field) {
  std::string_view text = skipSpace(field);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A second sign, as in "--1", gives 0.
  if (text.empty() || text.front() == '+' || text.front() == '-') return 0.0;
  double value = 0.0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  // Also 0 for text without a number, for inf or nan, and for values beyond float range.
  if (parsed.ec != std::errc() || !std::isfinite(value) ||
      std::fabs(value) > std::numeric_limits<float>::max()) {
    return 0.0;
  }
  return negative ? -value : value;
}

int32_t truncateToInt(double value) {
  // The bounds are written so that NaN fails both tests; -2147483648.5 passes and truncates to the
  // minimum, and -2.7 truncates to -2.
  if (!(value > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0)) {
    return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
  }
  if (!(value < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0)) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

void PatternLineWriter::text(std::string_view value) {
  // Appended as is; it reads back as one field only when it holds no ';' or NUL.
  out_.append(value);
  out_ += kTerminator;
}

void PatternLineWriter::integer(int64_t value) {
  // Large enough for the 20 characters of the longest int64.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out_.append(buffer, result.ptr);
  out_ += kTerminator;
}

void PatternLineWriter::integerPart(float value) {
  // NaN and infinities write 0; 3.9 writes 3.
  integer(std::isfinite(value) ? truncateToInt(value) : 0);
}

void PatternLineWriter::fixed4(float value) {
  // Up to 39 digits before the point for the largest float.
  char buffer[64];
  const double number = std::isfinite(value) ? static_cast<double>(value) : 0.0;
  // Four decimals, rounded: 1.23456f writes 1.2346, and non-finite values write 0.0000.
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::fixed, 4);
  out_.append(buffer, result.ptr);
  out_ += kTerminator;
}

}  // namespace vemo::drum
