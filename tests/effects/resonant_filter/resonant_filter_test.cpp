// The shared resonant filter: its tables at every rate and its response
// against the cookbook biquad computed independently in double.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "effects/resonant_filter/parameter_displays.h"
#include "effects/resonant_filter/resonant_filter.h"
#include "tests/effects/resonant_filter/filter_reference.h"

namespace {

using namespace vemo::effects;
using namespace vemo::test;

// The angle a table step encodes, from its integrator gain tan(w / 2).
double entryAngle(const FilterTables& tables, int index) {
  return 2.0 * std::atan(static_cast<double>(tables.integratorGain(index)));
}

TEST(FilterTables, SpanOneHundredAndTwentyEightSemitonesFrom33HzTo19957Hz) {
  EXPECT_NEAR(FilterTables::stepsPerSemitone(), 148.117, 0.001);
  EXPECT_NEAR(FilterTables::angleAt44100(0), 0.0047767, 1e-7);
  EXPECT_NEAR(FilterTables::angleAt44100(kFilterTableSize - 1), 2.8433, 1e-4);
  EXPECT_NEAR(FilterTables::cutoffHz(0), 33.53, 0.01);
  EXPECT_NEAR(FilterTables::cutoffHz(kFilterTableSize - 1), 19957.0, 1.0);
  // A cutoff value of 1 lies 128 semitones up, past the top: clamped.
  EXPECT_EQ(ResonantFilter::cutoffIndex(1.0f), kFilterTableSize - 1);
  EXPECT_EQ(ResonantFilter::cutoffIndex(0.86f), static_cast<int>(0.86f * 128.0f * 148.117f));
  EXPECT_EQ(ResonantFilter::cutoffIndex(-0.3f), 0);
  EXPECT_EQ(ResonantFilter::qIndex(1.0f), kFilterTableSize - 1);
}

TEST(FilterTables, EveryStepNamesTheSameFrequencyAtEveryRate) {
  for (const float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f}) {
    const FilterTables tables(rate);
    for (int i = 0; i < kFilterTableSize; i += 97) {
      const double hz = entryAngle(tables, i) * rate / (2.0 * std::numbers::pi);
      ASSERT_NEAR(hz / FilterTables::cutoffHz(i), 1.0, 2e-5) << "rate " << rate << " step " << i;
    }
  }
}

TEST(FilterTables, AtLowRatesTheTopStepsStopBelowNyquist) {
  FilterTables tables(44100.0f);
  tables.rebuild(22050.0f);  // in place, as after a host's rate change
  const double top = FilterTables::angleAt44100(kFilterTableSize - 1);
  for (int i = 0; i < kFilterTableSize; ++i) {
    ASSERT_LE(entryAngle(tables, i), top + 1e-5) << i;
  }
  // Below the stop the steps keep their frequency: 1 kHz is 1 kHz.
  const int oneKilohertz =
      static_cast<int>(std::log(1000.0 / FilterTables::cutoffHz(0)) / std::log(2.0) * 12.0 *
                       FilterTables::stepsPerSemitone());
  EXPECT_NEAR(entryAngle(tables, oneKilohertz) * 22050.0 / (2.0 * std::numbers::pi), 1000.0, 1.0);
}

struct ResponseCase {
  const char* name;
  float typeValue;
  ReferenceType expected;
  float cutoffValue;
  float qValue;
};

void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

class ResonantFilterResponse
    : public testing::TestWithParam<std::tuple<ResponseCase, float /*rate*/>> {};

// Two stages in series: the magnitude is the cookbook stage's squared.
TEST_P(ResonantFilterResponse, MatchesTheSquaredCookbookMagnitude) {
  const auto& [c, rate] = GetParam();
  const double fs = rate;
  const double f0 = referenceCutoffHz(c.cutoffValue);
  const double q = referenceQ(c.qValue);
  for (const double ratio : {0.5, 1.0, 2.0}) {
    ResonantFilter filter(rate);
    filter.smoothControls(c.cutoffValue, c.qValue, false);
    filter.updateCoefficients(c.typeValue);
    const double frequency = snapToWindow(std::min(f0 * ratio, 0.45 * fs), fs);
    std::vector<float> left = sineWave(frequency, fs, 0.25, 2 * kWindow);
    std::vector<float> right = sineWave(frequency, fs, -0.125, 2 * kWindow);
    for (size_t n = 0; n < left.size(); ++n) filter.process(left[n], right[n], left[n], right[n]);
    const double expected =
        0.25 * std::pow(cookbookMagnitude(c.expected, f0, q, frequency, fs), 2.0);
    const double measured = toneAmplitude(left, kWindow, frequency, fs);
    // The channels are independent: the right one, at half the level, is
    // filtered alike.
    EXPECT_NEAR(toneAmplitude(right, kWindow, frequency, fs) / measured, 0.5, 1e-4);
    EXPECT_NEAR(measured / expected, 1.0, 0.005)
        << c.name << " at " << rate << " Hz, tone " << frequency << " Hz, cutoff " << f0 << " Hz";
  }
}

const ResponseCase kResponseCases[] = {
    {"low-pass 1351 Hz, Q 1", 0.0f, ReferenceType::LowPass, 0.5f, 0.5f},
    {"low-pass at the top", 0.0f, ReferenceType::LowPass, 1.0f, 0.5f},
    {"band-pass 308 Hz, Q 3.16", 0.5f, ReferenceType::BandPass, 0.3f, 0.75f},
    {"high-pass 2831 Hz, Q 0.32", 1.0f, ReferenceType::HighPass, 0.6f, 0.25f},
    // The type is trunc(2 * value): 0.4 filters low-pass, 0.8 band-pass.
    {"type 0.4 is low-pass", 0.4f, ReferenceType::LowPass, 0.45f, 0.6f},
    {"type 0.8 is band-pass", 0.8f, ReferenceType::BandPass, 0.45f, 0.6f},
};

INSTANTIATE_TEST_SUITE_P(Rates, ResonantFilterResponse,
                         testing::Combine(testing::ValuesIn(kResponseCases),
                                          testing::Values(44100.0f, 48000.0f, 96000.0f)));

// The coefficients are kept while the type and table steps stay; a new rate
// changes what the steps mean, and the same controls must then give the new
// rate's coefficients.
TEST(ResonantFilterCoefficients, FollowARateChangeWithUnchangedControls) {
  const auto coefficientsAt = [](float rate) {
    ResonantFilter filter(rate);
    filter.smoothControls(0.55f, 0.7f, false);
    filter.updateCoefficients(0.5f);
    return filter.coefficients();
  };
  ResonantFilter filter(44100.0f);
  filter.smoothControls(0.55f, 0.7f, false);
  filter.updateCoefficients(0.5f);
  filter.setSampleRate(96000.0f);
  filter.updateCoefficients(0.5f);
  const ResonantCoefficients expected = coefficientsAt(96000.0f);
  EXPECT_EQ(filter.coefficients().g, expected.g);
  EXPECT_EQ(filter.coefficients().a1, expected.a1);
  EXPECT_EQ(filter.coefficients().a3, expected.a3);
  EXPECT_NE(expected.g, coefficientsAt(44100.0f).g);
}

}  // namespace

namespace {

// The knob shows the frequency the filter really uses: the centre of the
// band-pass response, read back from its coefficients (w0 = 2 atan g),
// matches the displayed Hz at every rate.
TEST(FilterFrequencyDisplay, ShowsTheCutoffTheFilterUsesAtEveryRate) {
  for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
    const FilterTables tables(rate);
    for (float knob : {0.0f, 0.2f, 0.5f, 0.75f, 0.86f, 1.0f}) {
      char text[32];
      displayFilterFrequency(knob, text, sizeof(text));
      const double shown = std::atof(text);
      ResonantCoefficients c;
      computeCoefficients(tables, 1, ResonantFilter::cutoffIndex(knob),
                          ResonantFilter::qIndex(0.5f), c);
      const double centre =
          2.0 * std::atan(static_cast<double>(c.g)) * rate / (2.0 * std::numbers::pi);
      EXPECT_NEAR(centre, shown, 1.0 + 0.002 * shown)
          << "rate " << rate << " knob " << knob << " shows " << text;
    }
  }
}

}  // namespace
