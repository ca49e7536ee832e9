// Bounds-checked reading of integers, floats and text from a byte span, in
// either byte order. A read that does not fit in what is left fails as a whole:
// it returns 0 (or an empty span/text), leaves the position where it was and
// marks the reader failed. Failure is sticky, so a parser can read a run of
// fields and check ok() once at the end without ever reading out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vemo {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) noexcept : data_(data) {}

  uint8_t readU8() noexcept;
  uint16_t readU16BE() noexcept;
  uint16_t readU16LE() noexcept;
  uint32_t readU32BE() noexcept;
  uint32_t readU32LE() noexcept;
  int32_t readI32BE() noexcept;
  int32_t readI32LE() noexcept;
  float readF32BE() noexcept;
  float readF32LE() noexcept;

  // The next `count` bytes as a view into the data.
  std::span<const uint8_t> readBytes(size_t count) noexcept;
  // A fixed-size text field of `fieldSize` bytes; the text ends at the first
  // NUL or at the end of the field, whichever comes first.
  std::string_view readText(size_t fieldSize) noexcept;

  bool skip(size_t count) noexcept;
  // Moves to an absolute position; the end of the data is a valid position.
  bool seek(size_t position) noexcept;

  size_t position() const noexcept { return position_; }
  size_t remaining() const noexcept { return data_.size() - position_; }
  size_t size() const noexcept { return data_.size(); }
  bool ok() const noexcept { return ok_; }

 private:
  // The start of the next `count` bytes, advancing past them; on failure
  // nullptr. (An empty read may also give nullptr: check ok_, not the pointer.)
  const uint8_t* take(size_t count) noexcept;

  std::span<const uint8_t> data_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace vemo
