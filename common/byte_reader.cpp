/*
 * Bounds-checked sequential reads from a byte span. Every read goes through take, which either
 * hands out the next bytes and moves the position past them, or fails without moving and clears
 * the sticky ok_ flag. The typed reads decode those bytes with the byte_order loaders and return 0
 * on failure. The signed and float reads reinterpret the unsigned result.
 */
#include "common/byte_reader.h"

#include "common/byte_order.h"

namespace vemo {

using namespace byte_order;

const uint8_t* ByteReader::take(size_t count) noexcept {
  // Subtracting from the size instead of adding count to position_ cannot wrap, as position_ never
  // passes the size; once ok_ is false even a read of 0 bytes fails.
  if (!ok_ || count > data_.size() - position_) {
    ok_ = false;
    return nullptr;
  }
  const size_t start = position_;
  position_ += count;
  return data_.data() + start;
}

uint8_t ByteReader::readU8() noexcept {
  const uint8_t* p = take(1);
  return p ? *p : 0;
}

uint16_t ByteReader::readU16BE() noexcept {
  const uint8_t* p = take(2);
  return p ? loadU16BE(std::span<const uint8_t, 2>(p, 2)) : 0;
}

uint16_t ByteReader::readU16LE() noexcept {
  const uint8_t* p = take(2);
  return p ? loadU16LE(std::span<const uint8_t, 2>(p, 2)) : 0;
}

uint32_t ByteReader::readU32BE() noexcept {
  const uint8_t* p = take(4);
  return p ? loadU32BE(std::span<const uint8_t, 4>(p, 4)) : 0;
}

uint32_t ByteReader::readU32LE() noexcept {
  const uint8_t* p = take(4);
  return p ? loadU32LE(std::span<const uint8_t, 4>(p, 4)) : 0;
}

// The conversion is modular: 0xFFFFFFFF reads as -1.
int32_t ByteReader::readI32BE() noexcept { return static_cast<int32_t>(readU32BE()); }
int32_t ByteReader::readI32LE() noexcept { return static_cast<int32_t>(readU32LE()); }
float ByteReader::readF32BE() noexcept { return floatFromBits(readU32BE()); }
float ByteReader::readF32LE() noexcept { return floatFromBits(readU32LE()); }

std::span<const uint8_t> ByteReader::readBytes(size_t count) noexcept {
  const uint8_t* p = take(count);
  // ok_ is tested rather than p, since a successful read of 0 bytes may yield a null pointer.
  return ok_ ? std::span<const uint8_t>(p, count) : std::span<const uint8_t>();
}

std::string_view ByteReader::readText(size_t fieldSize) noexcept {
  const std::span<const uint8_t> field = readBytes(fieldSize);
  // The text stops at the first NUL, so a 4-byte field "AB\0C" gives "AB"; after a failed read the
  // field is empty and so is the text.
  size_t length = 0;
  while (length < field.size() && field[length] != 0) ++length;
  return {reinterpret_cast<const char*>(field.data()), length};
}

bool ByteReader::skip(size_t count) noexcept {
  take(count);
  return ok_;
}

bool ByteReader::seek(size_t position) noexcept {
  // A failed reader cannot be revived by seeking back; a position equal to the size is accepted.
  if (!ok_ || position > data_.size()) {
    ok_ = false;
    return false;
  }
  position_ = position;
  return true;
}

}  // namespace vemo
