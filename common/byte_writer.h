// Appends integers, floats, raw bytes and fixed-size text fields to a byte
// vector, in either byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vemo {

class ByteWriter {
 public:
  // Appends to `out`, which must outlive the writer; what it already holds stays.
  explicit ByteWriter(std::vector<uint8_t>& out) noexcept : out_(out) {}

  void writeU8(uint8_t value);
  void writeU16BE(uint16_t value);
  void writeU16LE(uint16_t value);
  void writeU32BE(uint32_t value);
  void writeU32LE(uint32_t value);
  void writeI32BE(int32_t value) { writeU32BE(static_cast<uint32_t>(value)); }
  void writeI32LE(int32_t value) { writeU32LE(static_cast<uint32_t>(value)); }
  void writeF32BE(float value);
  void writeF32LE(float value);
  void writeBytes(std::span<const uint8_t> bytes);
  void writeZeros(size_t count);
  // A field of exactly `fieldSize` bytes: the text up to its first NUL, cut to
  // fieldSize - 1 bytes so the field always ends in NUL, then zero padding.
  void writeText(std::string_view text, size_t fieldSize);

  size_t size() const noexcept { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace vemo
