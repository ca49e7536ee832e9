/*
 * Checks doubleFromExtended, which reads a ten-byte extended float into a double, against a table
 * of sample rates and the bytes files store for them. It also checks the tests' own encoder
 * test::extendedOf against the same table in the other direction. The second test covers zero, a
 * negative rate, both infinities, two forms of NaN, and a value whose last byte changes the
 * result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "drum/files/extended_float.h"
#include "tests/drum/files/sample_images.h"

namespace vemo::drum {
namespace {

using Bytes = std::array<uint8_t, 10>;

// Each pair is compared exactly in both directions, with no tolerance.
struct KnownRate {
  double value;
  Bytes bytes;
};

// Sample rates as audio files store them.
const KnownRate kKnownRates[] = {
    {44100.0, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
    {48000.0, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
    {22050.0, {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
    {11025.0, {0x40, 0x0C, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
    {8000.0, {0x40, 0x0B, 0xFA, 0x00, 0, 0, 0, 0, 0, 0}},
    {96000.0, {0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
    {1.0, {0x3F, 0xFF, 0x80, 0x00, 0, 0, 0, 0, 0, 0}},
    {22050.5, {0x40, 0x0D, 0xAC, 0x45, 0, 0, 0, 0, 0, 0}},
};

TEST(ExtendedFloat, KnownRatesConvertBothWays) {
  for (const KnownRate& rate : kKnownRates) {
    // Labels a failure with the rate being checked.
    SCOPED_TRACE(rate.value);
    EXPECT_EQ(doubleFromExtended(rate.bytes), rate.value);
    EXPECT_EQ(test::extendedOf(rate.value), rate.bytes);  // the tests' own encoder
  }
}

TEST(ExtendedFloat, ZeroSignAndSpecialValues) {
  EXPECT_EQ(doubleFromExtended(Bytes{}), 0.0);
  EXPECT_EQ(doubleFromExtended(Bytes{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}), -44100.0);
  EXPECT_EQ(doubleFromExtended(Bytes{0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}), INFINITY);
  EXPECT_EQ(doubleFromExtended(Bytes{0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}), -INFINITY);
  // NaN never equals itself, so these two checks use isnan rather than EXPECT_EQ.
  EXPECT_TRUE(std::isnan(doubleFromExtended(Bytes{0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_TRUE(std::isnan(doubleFromExtended(Bytes{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1})));
  // The lowest bits of the 64-bit mantissa count too.
  EXPECT_EQ(doubleFromExtended(Bytes{0x40, 0x3E, 0x80, 0, 0, 0, 0, 0, 0, 1}),
            9223372036854775809.0);
}

}  // namespace
}  // namespace vemo::drum
