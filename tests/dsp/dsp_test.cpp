// The shared signal-processing pieces: the cookbook designs answer with the
// responses they are named for, the single-precision state-variable filter
// answers as the double cookbook designs, and the smoothing, output-stage,
// peak and denormal rules do what the engines rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "dsp/biquad_design.h"
#include "dsp/denormals.h"
#include "dsp/output_stage.h"
#include "dsp/peak_follower.h"
#include "dsp/smoothing.h"
#include "dsp/state_variable_filter.h"

namespace {

using namespace vemo::dsp;

double responseDb(const BiquadCoefficients<double>& c, double angle) {
  const std::complex<double> z1 = std::polar(1.0, -angle);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
  return 20.0 * std::log10(std::abs(h));
}

TEST(BiquadDesign, CookbookResponsesAtTheirLandmarks) {
  const double w = 2.0 * std::numbers::pi * 1000.0 / 44100.0;
  const double q = 1.0 / std::numbers::sqrt2;
  const double a6 = std::pow(10.0, 6.0 / 40.0);
  const struct {
    const char* name;
    BiquadCoefficients<double> c;
    double angle;
    double expectedDb;
  } cases[] = {
      {"low-pass passes DC", cookbookLowPass(w, q), 1e-6, 0.0},
      {"low-pass -3 dB at the corner", cookbookLowPass(w, q), w, -3.01},
      {"high-pass passes Nyquist", cookbookHighPass(w, q), std::numbers::pi, 0.0},
      {"high-pass -3 dB at the corner", cookbookHighPass(w, q), w, -3.01},
      {"band-pass 0 dB at the centre", cookbookBandPass(w, 4.0), w, 0.0},
      {"low shelf +6 dB at DC", cookbookLowShelf(w, q, a6), 1e-6, 6.0},
      {"low shelf flat at Nyquist", cookbookLowShelf(w, q, a6), std::numbers::pi, 0.0},
      {"high shelf +6 dB at Nyquist", cookbookHighShelf(w, q, a6), std::numbers::pi, 6.0},
      {"peak +6 dB at the centre", cookbookPeak(w, 2.0, a6), w, 6.0},
      {"peak flat at DC", cookbookPeak(w, 2.0, a6), 1e-6, 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(responseDb(c.c, c.angle), c.expectedDb, 0.02) << c.name;
}

// |H| of the single-precision state-variable filter at an angle, from its
// one-sample state update s' = A s + B x, y = C s + D x (written out from the
// recursion, so the design and not the code under test is checked).
double svfResponseDb(const SvfCoefficients<float>& f, double angle) {
  using Complex = std::complex<double>;
  const double a1 = f.a1, a2 = f.a2, a3 = f.a3;
  const double A[2][2] = {{2 * a1 - 1, -2 * a2}, {2 * a2, 1 - 2 * a3}};
  const double B[2] = {2 * a2, 2 * a3};
  // v1 = a1 s1 - a2 s2 + a2 x, v2 = a2 s1 + (1 - a3) s2 + a3 x.
  const double C[2] = {f.m1 * a1 + f.m2 * a2, -f.m1 * a2 + f.m2 * (1 - a3)};
  const double D = f.mx + f.m1 * a2 + f.m2 * a3;
  const Complex z = std::polar(1.0, angle);
  // (z I - A)^-1 B by Cramer's rule.
  const Complex m00 = z - A[0][0], m01 = -A[0][1], m10 = -A[1][0], m11 = z - A[1][1];
  const Complex det = m00 * m11 - m01 * m10;
  const Complex s0 = (B[0] * m11 - m01 * B[1]) / det;
  const Complex s1 = (m00 * B[1] - m10 * B[0]) / det;
  return 20.0 * std::log10(std::abs(C[0] * s0 + C[1] * s1 + D));
}

// The trapezoidal state-variable filter in single precision answers as the
// cookbook designs in double: the same bilinear transforms of the same
// prototypes, prewarped at the cutoff (the band-pass with its peak gain Q).
TEST(StateVariableFilter, SinglePrecisionResponsesMatchTheDoubleCookbookOnes) {
  for (double hz : {34.0, 440.0, 5000.0, 18000.0}) {
    for (double q : {0.1, 0.707, 9.9}) {
      const double w = 2.0 * std::numbers::pi * hz / 44100.0;
      const auto g = static_cast<float>(std::tan(w / 2.0));
      SvfCoefficients<float> lp, bp, hp;
      resonantSvfCoefficients(g, static_cast<float>(q), 0, lp);
      resonantSvfCoefficients(g, static_cast<float>(q), 1, bp);
      resonantSvfCoefficients(g, static_cast<float>(q), 2, hp);
      for (double ratio : {0.25, 0.9, 1.0, 1.1, 4.0}) {
        const double at = std::min(w * ratio, 3.1);
        EXPECT_NEAR(svfResponseDb(lp, at), responseDb(cookbookLowPass(w, q), at), 0.01)
            << hz << " Hz, Q " << q << ", x" << ratio;
        EXPECT_NEAR(svfResponseDb(hp, at), responseDb(cookbookHighPass(w, q), at), 0.01)
            << hz << " Hz, Q " << q << ", x" << ratio;
        EXPECT_NEAR(svfResponseDb(bp, at),
                    responseDb(cookbookBandPass(w, q), at) + 20 * std::log10(q), 0.01)
            << hz << " Hz, Q " << q << ", x" << ratio;
      }
    }
  }
}

TEST(Smoothing, StepsJumpsAndRest) {
  float value = 0.0f;
  smoothOrJump(value, 1.0f, true);
  EXPECT_FLOAT_EQ(value, kControlSmoothing);
  smoothOrJump(value, 0.25f, false);
  EXPECT_EQ(value, 0.25f);
  // 1600 samples at one step per 16: about 63 % of the way after 100 steps.
  value = 0.0f;
  for (int i = 0; i < 100; ++i) smoothToward(value, 1.0f, kControlSmoothing);
  EXPECT_NEAR(value, 0.634f, 0.001f);
  float resting = 0.5f;
  smoothTowardSkippingTiny(resting, 0.5f + 1e-6f, 0.01f);
  EXPECT_EQ(resting, 0.5f);
  smoothTowardSkippingTiny(resting, 0.6f, 0.01f);
  EXPECT_FLOAT_EQ(resting, 0.501f);
}

TEST(OutputStage, CrossfadeAndLevelLaws) {
  const struct {
    float mix, dry, wet;
  } cases[] = {{0.0f, 1.0f, 0.0f},
               {0.25f, 1.0f, 0.25f},
               {0.5f, 1.0f, 1.0f},
               {0.75f, 0.25f, 1.0f},
               {1.0f, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    OutputStage stage;
    stage.smooth(c.mix, outputLevelGain(0.5f), false);
    EXPECT_NEAR(stage.dry, c.dry, 1e-6f) << c.mix;
    EXPECT_NEAR(stage.wet, c.wet, 1e-6f) << c.mix;
    EXPECT_NEAR(stage.apply(1.0f, 2.0f), c.dry + 2.0f * c.wet, 1e-5f) << c.mix;
  }
  EXPECT_NEAR(20.0f * std::log10(outputLevelGain(0.0f)), -15.05f, 0.01f);
  EXPECT_NEAR(20.0f * std::log10(outputLevelGain(1.0f)), 15.05f, 0.01f);
}

TEST(PeakFollower, RisesAtOnceDecaysAboveTheFloorLanesAgree) {
  float peak = 0.0f;
  peak = PeakFollower::follow(peak, -0.5f);
  EXPECT_EQ(peak, 0.5f);
  peak = PeakFollower::follow(peak, 0.1f);
  EXPECT_EQ(peak, 0.5f * PeakFollower::kDecay);
  EXPECT_EQ(PeakFollower::follow(PeakFollower::kFloor, 0.0f), PeakFollower::kFloor);
  const StereoLanes lanes =
      PeakFollower::follow(StereoLanes{0.5f, 0.00001f, 0, 0}, StereoLanes{0.1f, -0.3f, 0, 0});
  EXPECT_EQ(lanes[0], PeakFollower::follow(0.5f, 0.1f));
  EXPECT_EQ(lanes[1], PeakFollower::follow(0.00001f, -0.3f));
}

TEST(Denormals, ValueRulesAndFlushToZero) {
  EXPECT_EQ(nonZeroInput(0.0f), 0.00001f);
  EXPECT_EQ(nonZeroInput(-0.5f), -0.5f);
  EXPECT_EQ(zeroBelowTiny(9e-11f), 0.0f);
  EXPECT_EQ(zeroBelowTiny(-2e-10f), -2e-10f);
  const StereoLanes floored = zeroAtOrBelowTiny(StereoLanes{1e-10f, -3e-10f, 0.5f, -1e-11f});
  EXPECT_EQ(floored[0], 0.0f);
  EXPECT_EQ(floored[1], -3e-10f);
  EXPECT_EQ(floored[2], 0.5f);
  EXPECT_EQ(floored[3], 0.0f);
#ifdef VEMO_HAS_MXCSR
  volatile float tiny = 1e-38f;
  {
    ScopedFlushDenormals flush;
    EXPECT_EQ(tiny * 1e-3f, 0.0f);
  }
  EXPECT_NE(tiny * 1e-3f, 0.0f);
#endif
}

}  // namespace
