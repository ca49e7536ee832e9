/*
 * Appends encoded values to the caller's vector. Integer and float writes encode into a small
 * stack buffer with the byte_order store functions and append it, so bytes already in the vector
 * are never touched and size() is the offset where the next write starts.
 */
#include "common/byte_writer.h"

#include <algorithm>

#include "common/byte_order.h"

namespace vemo {

using namespace byte_order;

void ByteWriter::writeU8(uint8_t value) { out_.push_back(value); }

void ByteWriter::writeU16BE(uint16_t value) {
  uint8_t b[2];
  storeU16BE(b, value);
  out_.insert(out_.end(), b, b + 2);
}

void ByteWriter::writeU16LE(uint16_t value) {
  uint8_t b[2];
  storeU16LE(b, value);
  out_.insert(out_.end(), b, b + 2);
}

void ByteWriter::writeU32BE(uint32_t value) {
  uint8_t b[4];
  storeU32BE(b, value);
  out_.insert(out_.end(), b, b + 4);
}

void ByteWriter::writeU32LE(uint32_t value) {
  uint8_t b[4];
  storeU32LE(b, value);
  out_.insert(out_.end(), b, b + 4);
}

void ByteWriter::writeF32BE(float value) { writeU32BE(bitsOfFloat(value)); }
void ByteWriter::writeF32LE(float value) { writeU32LE(bitsOfFloat(value)); }

void ByteWriter::writeBytes(std::span<const uint8_t> bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::writeZeros(size_t count) { out_.insert(out_.end(), count, uint8_t{0}); }

void ByteWriter::writeText(std::string_view text, size_t fieldSize) {
  // With no room even for the closing NUL, the field is left out entirely.
  if (fieldSize == 0) return;
  text = text.substr(0, text.find('\0'));
  // At most fieldSize - 1 bytes of text, then at least one zero: with fieldSize 28, "Kick" gives 4
  // bytes and 24 zeros, and a 30-byte name gives its first 27 bytes and 1 zero.
  const size_t length = std::min(text.size(), fieldSize - 1);
  out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  writeZeros(fieldSize - length);
}

}  // namespace vemo
