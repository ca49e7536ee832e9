/*
 * Checks that ByteWriter appends to the vector it is given in big- and little-endian order, keeps
 * every bit of a float, and writes fixed-size NUL-padded text fields, raw bytes and runs of zeros.
 * The float test reads the bytes back through ByteReader.
 */
#include "common/byte_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/byte_reader.h"

namespace vemo {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteWriter, WritesBothByteOrdersAfterWhatIsThere) {
  // The leading 0xEE shows that writes go after what is already in the vector rather than over it.
  // In the expected bytes -2 becomes FF FF FF FE and 1.0f becomes 3F 80 00 00, reversed for each
  // LE call.
  Bytes out = {0xEE};
  ByteWriter writer(out);
  writer.writeU16BE(0x0102);
  writer.writeU16LE(0x0102);
  writer.writeU32BE(0x01020304);
  writer.writeU32LE(0x01020304);
  writer.writeI32BE(-2);
  writer.writeF32BE(1.0f);
  writer.writeF32LE(1.0f);
  writer.writeU8(0x7F);
  EXPECT_EQ(out,
            (Bytes{0xEE, 0x01, 0x02, 0x02, 0x01, 0x01, 0x02, 0x03, 0x04, 0x04, 0x03, 0x02, 0x01,
                   0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x7F}));
  EXPECT_EQ(writer.size(), out.size());
}

TEST(ByteWriter, FloatsKeepEveryBit) {
  // Negative zero, the smallest denormal, infinity and a NaN with payload bits are compared as raw
  // bit patterns, because == fails for a NaN and cannot tell -0 from 0.
  const float values[] = {-0.0f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(),
                          std::bit_cast<float>(0x7FC12345u)};
  Bytes out;
  ByteWriter writer(out);
  for (float v : values) {
    writer.writeF32BE(v);
    writer.writeF32LE(v);
  }
  ByteReader reader(out);
  for (float v : values) {
    EXPECT_EQ(std::bit_cast<uint32_t>(reader.readF32BE()), std::bit_cast<uint32_t>(v));
    EXPECT_EQ(std::bit_cast<uint32_t>(reader.readF32LE()), std::bit_cast<uint32_t>(v));
  }
}

struct TextCase {
  std::string text;
  size_t fieldSize;
  Bytes expected;
};

TEST(ByteWriter, TextFieldsAreCutAndPaddedToTheirSize) {
  const TextCase cases[] = {
      {"ab", 4, {'a', 'b', 0, 0}},
      {"abc", 4, {'a', 'b', 'c', 0}},
      {"abcdef", 4, {'a', 'b', 'c', 0}},  // always room for the NUL
      {std::string("a\0b", 3), 4, {'a', 0, 0, 0}},
      {"", 3, {0, 0, 0}},
      {"abc", 0, {}},
  };
  for (const TextCase& c : cases) {
    Bytes out;
    ByteWriter writer(out);
    // The cases cover a text shorter than the field, text cut short, an embedded NUL that ends the
    // text, empty text and a zero-size field that writes nothing.
    writer.writeText(c.text, c.fieldSize);
    EXPECT_EQ(out, c.expected) << '"' << c.text << "\" in " << c.fieldSize;
  }
}

TEST(ByteWriter, BytesAndZeros) {
  Bytes out;
  ByteWriter writer(out);
  const Bytes raw = {5, 6};
  writer.writeBytes(raw);
  writer.writeZeros(3);
  writer.writeBytes({});
  EXPECT_EQ(out, (Bytes{5, 6, 0, 0, 0}));
}

}  // namespace
}  // namespace vemo
