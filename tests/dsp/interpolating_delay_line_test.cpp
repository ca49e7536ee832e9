// The interpolating delay line: reads between samples, reads held inside the
// line whatever the delay, and rings sized from the longest delay.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/interpolating_delay_line.h"

namespace {

using vemo::dsp::DelayRing;
using vemo::dsp::InterpolatingDelayLine;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A line of 1024 samples holding the ramp 0, 1, ..., count - 1.
void writeRamp(InterpolatingDelayLine& line, int count) {
  ASSERT_TRUE(line.reserve(1000.0));
  ASSERT_EQ(line.length(), 1024u);
  for (int n = 0; n < count; ++n) line.write(static_cast<float>(n));
}

// The cubic reproduces straight lines, so on a ramp a read at delay d is
// the newest value + 1 - d, between samples as well as on them.
TEST(InterpolatingDelayLine, ReadsTheRampAtEveryDelayBetweenItsSamples) {
  InterpolatingDelayLine line;
  writeRamp(line, 3000);
  const double newest = 2999.0;
  for (double delay : {2.0, 2.5, 3.0, 7.25, 100.125, 511.999, 1000.5, line.maxDelay()}) {
    EXPECT_NEAR(line.read(delay), newest + 1.0 - delay, 1e-3) << delay;
  }
  EXPECT_EQ(line.maxDelay(), 1023.0);
  // By position: a quarter of the way from the sample 20 places before the
  // write position (newest - 19) to the next one.
  const uint32_t at = (line.writeIndex() - 20) & 1023u;
  EXPECT_NEAR(line.readAt(at, 0.25), newest - 19.0 + 0.25, 1e-3);
  EXPECT_NEAR(line.readAt(at + 1024u * 7u, 0.25), newest - 19.0 + 0.25,
              1e-3);  // any index, modulo the length
}

// A delay outside the line (NaN and infinities included) is held to the
// nearest end, so its taps never reach across the write position, where
// the newest samples meet the oldest: the answer stays on the ramp.
TEST(InterpolatingDelayLine, HoldsEveryDelayInsideTheLine) {
  InterpolatingDelayLine line;
  writeRamp(line, 3000);
  const struct {
    double delay;
    double held;
  } cases[] = {{kNaN, 2.0},     {-kInfinity, 2.0},  {-5.0, 2.0},      {0.0, 2.0},
               {1.0, 2.0},      {1.5, 2.0},         {1023.5, 1023.0}, {1024.0, 1023.0},
               {1e300, 1023.0}, {kInfinity, 1023.0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(line.read(c.delay), 3000.0 - c.held, 1e-3) << c.delay;
  }
  for (double fraction : {kNaN, -1.0, 2.0, kInfinity}) {
    EXPECT_TRUE(std::isfinite(line.readAt(0xffffffffu, fraction))) << fraction;
  }
}

TEST(InterpolatingDelayLine, SizesItsRingFromTheLongestDelay) {
  const struct {
    double longest;
    uint32_t length;
  } cases[] = {{0.0, 8},       {1764.0, 2048},   {2044.0, 2048},    {2045.0, 4096},
               {4917.0, 8192}, {26460.0, 32768}, {115200.0, 131072}};
  for (const auto& c : cases) {
    EXPECT_EQ(InterpolatingDelayLine::lengthFor(c.longest), c.length) << c.longest;
    InterpolatingDelayLine line;
    ASSERT_TRUE(line.reserve(c.longest));
    EXPECT_EQ(line.length(), c.length);
    EXPECT_GE(line.maxDelay(), c.longest);
  }

  // The same length keeps the samples; another starts silent; a delay no
  // ring can hold is refused and changes nothing.
  InterpolatingDelayLine line;
  writeRamp(line, 3000);
  ASSERT_TRUE(line.reserve(900.0));
  EXPECT_NEAR(line.read(10.0), 2990.0, 1e-3);
  for (double refused : {kNaN, -1.0, kInfinity, 1e12}) {
    EXPECT_FALSE(line.reserve(refused)) << refused;
    EXPECT_EQ(line.length(), 1024u);
  }
  EXPECT_NEAR(line.read(10.0), 2990.0, 1e-3);
  ASSERT_TRUE(line.reserve(2000.0));
  EXPECT_EQ(line.length(), 2048u);
  EXPECT_EQ(line.read(10.0), 0.0f);
}

}  // namespace
