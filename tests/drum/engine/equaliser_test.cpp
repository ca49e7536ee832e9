// The equaliser bands against the RBJ shelf and peak definitions, and the
// pending-update queue.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "drum/engine/equaliser_bank.h"
#include "drum/engine/track_settings.h"

namespace vemo::drum {
namespace {

// |H| in dB at frequency hz of a normalised biquad.
double responseDb(const BiquadCoefficients& c, double hz, double rate) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> h = (double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) /
                                 (1.0 + double(c.a1) * z1 + double(c.a2) * z2);
  return 20.0 * std::log10(std::abs(h));
}

float frequencySetting(double hz) {
  return static_cast<float>(std::log(hz / 20.0) / std::log(800.0));
}

TEST(EqualiserCoefficients, ShelvesAndPeakHaveTheirGainWhereTheDefinitionPutsIt) {
  constexpr double kRate = 44100.0;
  struct Case {
    int band;
    double hz;
    float q, gain;
    double probeHz, expectedDb;
  } cases[] = {
      {0, 100.0, 0.5f, 0.6f, 5.0, 12.0},      // low shelf: full gain far below fc
      {0, 100.0, 0.5f, 0.6f, 15000.0, 0.0},   // ... none far above
      {0, 200.0, 0.5f, -0.45f, 200.0, -4.5},  // half the dB gain at fc
      {1, 1000.0, 0.5f, 0.6f, 1000.0, 12.0},  // peak: full gain at fc
      {1, 1000.0, 0.0f, -0.9f, 1000.0, -18.0},
      {1, 1000.0, 1.0f, 0.6f, 20.0, 0.0},      // ... none far away
      {2, 5000.0, 0.3f, 0.45f, 21000.0, 9.0},  // high shelf: full gain near Nyquist
      {2, 5000.0, 0.3f, 0.45f, 30.0, 0.0},
      {2, 3000.0, 0.7f, -0.3f, 3000.0, -3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "band " << c.band << " fc " << c.hz << " probe " << c.probeHz);
    const BiquadCoefficients coefficients = equaliserCoefficients(
        c.band, frequencySetting(c.hz), c.q, c.gain, static_cast<float>(kRate));
    EXPECT_NEAR(responseDb(coefficients, c.probeHz, kRate), c.expectedDb, 0.25);
  }
}

TEST(EqualiserCoefficients, QWidensOrNarrowsThePeak) {
  // Q = 0.2·25^q: a narrower peak has less gain one octave away.
  const auto octaveAway = [](float q) {
    return responseDb(equaliserCoefficients(1, frequencySetting(1000.0), q, 0.6f, 44100.0f), 2000.0,
                      44100.0);
  };
  EXPECT_GT(octaveAway(0.0f), octaveAway(0.5f) + 3.0);
  EXPECT_GT(octaveAway(0.5f), octaveAway(1.0f) + 3.0);
}

TEST(EqualiserBank, HoldsAtMost100PendingUpdatesAppliedInOrder) {
  EqualiserBank bank;
  EqSettings settings;
  settings.reset();
  int accepted = 0;
  for (int i = 0; i < 120; ++i) {
    settings.gain[1] = static_cast<float>(i) / 200.0f;
    accepted += bank.queueBand(3, 1, settings, 44100.0f) ? 1 : 0;
  }
  EXPECT_EQ(accepted, 100);
  bank.applyPending(12);
  EXPECT_EQ(bank.queue().pending(), 0u);
  // The last accepted update (i = 99) is in force.
  settings.gain[1] = 99.0f / 200.0f;
  const BiquadCoefficients expected =
      equaliserCoefficients(1, settings.frequency[1], settings.q[1], settings.gain[1], 44100.0f);
  EXPECT_EQ(bank.trackBand(3, 1).coefficients.b0, expected.b0);
  // Tracks outside those in use address the master.
  EXPECT_TRUE(bank.queueBand(14, 2, settings, 44100.0f));
  bank.applyPending(12);
  EXPECT_NE(bank.masterBand(2).coefficients.b0, 0.0f);
  EXPECT_EQ(bank.trackBand(14, 2).coefficients.b0, 0.0f);
}

TEST(EqualiserBank, BothEqSwitchesOnMakeTheTargetTwo) {
  EqualiserBank bank;
  EqSettings settings;
  settings.reset();
  bank.applyBandNow(0, 0, settings, 44100.0f);
  bank.processTrack(0, 2.0f, 0.5f);
  EXPECT_EQ(bank.trackBand(0, 0).target, 2.0f);
  EXPECT_NEAR(bank.trackBand(0, 0).wet[0], 0.02f, 1e-7);  // rose by 0.01 of the target
}

}  // namespace
}  // namespace vemo::drum
