/*
 * Tests ByteReader, a cursor over a byte vector that offers fixed-width reads in both byte orders,
 * byte views, text fields, skip and seek. A read that does not fit returns zero or empty, leaves
 * the position unchanged and puts the reader into a failed state that later reads keep. readCases
 * pairs each read with its width and a check for a zero or empty result, so one table drives both
 * the short-data and the exact-fit tests.
 */
#include "common/byte_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vemo {
namespace {

TEST(ByteReader, ReadsBothByteOrders) {
  const std::vector<uint8_t> data = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE,
                                     0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F};
  ByteReader be(data);
  EXPECT_EQ(be.readU16BE(), 0x0102);
  EXPECT_EQ(be.readU16LE(), 0x0403);
  // Bytes 4 to 7 are FF FF FF FE, which read big-endian is 0xFFFFFFFE, or -2 as a signed 32-bit
  // value.
  EXPECT_EQ(be.readI32BE(), -2);
  EXPECT_EQ(be.readF32BE(), 1.0f);
  // Bytes 12 to 15 are 00 00 80 3F, which read little-endian give 0x3F800000, the bit pattern of
  // 1.0f.
  EXPECT_EQ(be.readF32LE(), 1.0f);
  EXPECT_TRUE(be.ok());
  EXPECT_EQ(be.remaining(), 0u);

  ByteReader le(data);
  EXPECT_EQ(le.readU32LE(), 0x04030201u);
  EXPECT_EQ(le.readI32LE(), static_cast<int32_t>(0xFEFFFFFF));
  EXPECT_EQ(le.readU32BE(), 0x3F800000u);
  EXPECT_EQ(le.readU8(), 0x00);
  // After 4 + 4 + 4 + 1 bytes the cursor stands at 13.
  EXPECT_EQ(le.position(), 13u);
}

// Floats are compared by their bits, so a negative zero would not pass as zero.
struct ReadCase {
  const char* what;
  size_t width;
  std::function<bool(ByteReader&)> readGivesZeroOrEmpty;
};

const std::vector<ReadCase>& readCases() {
  static const std::vector<ReadCase> cases = {
      {"u8", 1, [](ByteReader& r) { return r.readU8() == 0; }},
      {"u16be", 2, [](ByteReader& r) { return r.readU16BE() == 0; }},
      {"u16le", 2, [](ByteReader& r) { return r.readU16LE() == 0; }},
      {"u32be", 4, [](ByteReader& r) { return r.readU32BE() == 0; }},
      {"u32le", 4, [](ByteReader& r) { return r.readU32LE() == 0; }},
      {"i32be", 4, [](ByteReader& r) { return r.readI32BE() == 0; }},
      {"i32le", 4, [](ByteReader& r) { return r.readI32LE() == 0; }},
      {"f32be", 4, [](ByteReader& r) { return std::bit_cast<uint32_t>(r.readF32BE()) == 0; }},
      {"f32le", 4, [](ByteReader& r) { return std::bit_cast<uint32_t>(r.readF32LE()) == 0; }},
      {"bytes", 7, [](ByteReader& r) { return r.readBytes(7).empty(); }},
      {"text", 7, [](ByteReader& r) { return r.readText(7).empty(); }},
      {"skip", 7, [](ByteReader& r) { return !r.skip(7); }},
  };
  return cases;
}

TEST(ByteReader, ReadThatDoesNotFitFailsWithoutReadingOrMoving) {
  // Non-zero bytes, so a partial read would show as a non-zero result.
  for (const ReadCase& c : readCases()) {
    for (size_t left = 0; left < c.width; ++left) {
      // The runs with 3 bytes skipped first show that a failed read leaves a non-zero position
      // unchanged, not just position 0.
      for (size_t before : {size_t{0}, size_t{3}}) {
        const std::vector<uint8_t> data(before + left, 0xAB);
        ByteReader reader(data);
        ASSERT_TRUE(reader.skip(before));
        EXPECT_TRUE(c.readGivesZeroOrEmpty(reader)) << c.what << " with " << left << " left";
        EXPECT_FALSE(reader.ok()) << c.what;
        EXPECT_EQ(reader.position(), before) << c.what;
        // Failure is sticky: even a read that would fit now fails.
        if (left > 0) {
          // With left > 0 a single byte is still there, so a 0 here can only come from the failure
          // staying set.
          EXPECT_EQ(reader.readU8(), 0) << c.what;
          EXPECT_EQ(reader.position(), before) << c.what;
        }
      }
    }
  }
}

TEST(ByteReader, ReadThatExactlyFillsTheRestSucceeds) {
  for (const ReadCase& c : readCases()) {
    const std::vector<uint8_t> data(c.width, 0x41);
    ByteReader reader(data);
    // The data is 0x41, so every read that succeeds gives a non-zero value or a non-empty result.
    EXPECT_FALSE(c.readGivesZeroOrEmpty(reader)) << c.what;
    EXPECT_TRUE(reader.ok()) << c.what;
    EXPECT_EQ(reader.remaining(), 0u) << c.what;
  }
}

TEST(ByteReader, HugeCountsFailInsteadOfWrapping) {
  const std::vector<uint8_t> data(16, 1);
  ByteReader reader(data);
  reader.skip(4);
  EXPECT_TRUE(reader.readBytes(SIZE_MAX).empty());
  EXPECT_FALSE(reader.ok());
  ByteReader skipper(data);
  skipper.skip(4);
  // From position 4, adding SIZE_MAX - 2 wraps around to 1, so the check must compare the count
  // with the bytes left.
  EXPECT_FALSE(skipper.skip(SIZE_MAX - 2));
  EXPECT_EQ(skipper.position(), 4u);
}

TEST(ByteReader, SeekWithinAndPastTheEnd) {
  const std::vector<uint8_t> data = {1, 2, 3, 4};
  ByteReader reader(data);
  EXPECT_TRUE(reader.seek(3));
  EXPECT_EQ(reader.readU8(), 4);
  EXPECT_TRUE(reader.seek(4));
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_TRUE(reader.seek(0));
  EXPECT_EQ(reader.readU8(), 1);
  EXPECT_FALSE(reader.seek(5));
  EXPECT_FALSE(reader.ok());
  // Position 1 comes from the read after seek(0); a failed seek does not move the cursor.
  EXPECT_EQ(reader.position(), 1u);
}

TEST(ByteReader, TextFieldEndsAtNulOrAtTheFieldEnd) {
  const std::string bytes = std::string("ab\0cd", 5) + "wxyz";
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  ByteReader reader(data);
  // The field takes all 5 bytes even though the text ends at the NUL after "ab".
  EXPECT_EQ(reader.readText(5), "ab");
  EXPECT_EQ(reader.position(), 5u);
  EXPECT_EQ(reader.readText(4), "wxyz");
  EXPECT_TRUE(reader.ok());
}

TEST(ByteReader, BytesAreViewsIntoTheData) {
  const std::vector<uint8_t> data = {9, 8, 7, 6};
  ByteReader reader(data);
  reader.skip(1);
  const std::span<const uint8_t> view = reader.readBytes(2);
  ASSERT_EQ(view.size(), 2u);
  // The view points into the caller's vector, so it is valid only while that vector lives.
  EXPECT_EQ(view.data(), data.data() + 1);
  EXPECT_EQ(reader.readBytes(0).size(), 0u);
  EXPECT_TRUE(reader.ok());
}

}  // namespace
}  // namespace vemo
