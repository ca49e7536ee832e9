// What the kit sounds like, by measurement: where each sound's energy lies,
// how long the hats ring, the tom tuning, and the building blocks that keep
// the sounds clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "tests/tools/kitgen/spectrum.h"
#include "tools/vemo-kitgen/band_limited_square.h"
#include "tools/vemo-kitgen/drum_kit.h"
#include "tools/vemo-kitgen/sound_finish.h"

namespace {

// The rate used for every time and bin width here; the file test checks that the written WAVs use
// 44100.
constexpr double kRate = 44100.0;

// Renders the whole kit once per process through the static local and looks a sound up by file
// name. An unknown name records a failure and returns a shared empty vector, so the test goes on.
const std::vector<float>& sound(const std::string& fileName) {
  static const std::vector<kitgen::KitSound> kit = kitgen::renderKit();
  const auto found = std::find_if(
      kit.begin(), kit.end(), [&](const kitgen::KitSound& s) { return s.fileName == fileName; });
  if (found == kit.end()) {
    ADD_FAILURE() << "no sound " << fileName;
    static const std::vector<float> none;
    return none;
  }
  return found->samples;
}

// Seconds until the sound stays below -40 dB of its peak for good.
double ringSeconds(const std::vector<float>& samples) {
  // Since 1% of the peak is -40 dB, the last index above it marks where the sound fades out for
  // good. A silent or empty sound gives 0.
  float peak = 0;
  for (float x : samples) peak = std::max(peak, std::abs(x));
  size_t last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > 0.01f * peak) last = i;
  }
  return static_cast<double>(last) / kRate;
}

// Each case takes up to the first 8192 samples without a window (bins about 5.38 Hz wide) and
// requires at least the given share of energy in [lowHz, highHz). The snare appears twice, so both
// its body and its wires must carry 30%.
TEST(KitSynthesis, EnergySitsInEachSoundsBand) {
  const struct {
    const char* fileName;
    double lowHz, highHz, minimumShare;
  } cases[] = {
      {"Kick.wav", 0, 200, 0.95},          {"Kick Deep.wav", 0, 200, 0.95},
      {"Snare.wav", 150, 260, 0.3},     // the tuned body
      {"Snare.wav", 1500, 22050, 0.3},  // and the wires
      {"Clap.wav", 700, 3000, 0.65},       {"Closed Hat.wav", 5000, 22050, 0.93},
      {"Open Hat.wav", 5000, 22050, 0.93}, {"Rim.wav", 300, 3000, 0.9},
      {"Cymbal.wav", 3000, 22050, 0.95},   {"Cowbell.wav", 400, 2000, 0.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    const std::vector<float>& samples = sound(c.fileName);
    // The first 8192 samples (186 ms) hold the attack and most of the energy.
    const std::span<const float> head(samples.data(), std::min<size_t>(samples.size(), 8192));
    const std::vector<double> power = kitgen_test::powerSpectrum(head, false);
    EXPECT_GE(kitgen_test::energyFraction(power, kRate / static_cast<double>(head.size()), c.lowHz,
                                          c.highHz),
              c.minimumShare);
  }
}

// The closed hat must fall below -40 dB within 0.1 s, while the open hat must stay above it past
// 0.45 s.
TEST(KitSynthesis, OpenHatRingsLongEnoughForChokingToMatter) {
  const double closed = ringSeconds(sound("Closed Hat.wav"));
  const double open = ringSeconds(sound("Open Hat.wav"));
  EXPECT_LT(closed, 0.1);
  EXPECT_GT(open, 0.45);
}

TEST(KitSynthesis, BothHatsStartFromTheSameMetal) {
  // Over the first two milliseconds only the envelopes differ, and barely.
  const std::vector<float>& closed = sound("Closed Hat.wav");
  const std::vector<float>& open = sound("Open Hat.wav");
  double cross = 0, closedEnergy = 0, openEnergy = 0;
  // 88 samples are about 2 ms at 44.1 kHz.
  for (size_t i = 0; i < 88; ++i) {
    cross += closed[i] * open[i];
    closedEnergy += closed[i] * closed[i];
    openEnergy += open[i] * open[i];
  }
  // Normalised correlation is 1 for signals equal up to scale, so a level difference alone does
  // not lower it.
  EXPECT_GT(cross / std::sqrt(closedEnergy * openEnergy), 0.98);
}

// Takes 8820 samples (0.2 s, 5 Hz bins) from fromSeconds with a Hann window, so the sound must
// reach at least that far, and returns the strongest frequency in [lowHz, highHz) refined between
// bins.
double dominantHz(const std::vector<float>& samples, double fromSeconds, double lowHz,
                  double highHz) {
  const auto start = static_cast<size_t>(fromSeconds * kRate);
  const std::span<const float> window(samples.data() + start, 8820);
  const std::vector<double> power = kitgen_test::powerSpectrum(window, true);
  const double binHz = kRate / static_cast<double>(window.size());
  size_t best = static_cast<size_t>(lowHz / binHz);
  // For 60 to 400 Hz the search covers bins 12 to 79, that is 60 to 395 Hz.
  for (size_t k = best; k < static_cast<size_t>(highHz / binHz); ++k) {
    if (power[k] > power[best]) best = k;
  }
  // Parabolic interpolation on the log power between neighbouring bins.
  const double a = std::log(power[best - 1]), b = std::log(power[best]),
               c = std::log(power[best + 1]);
  // The offset lies between -0.5 and 0.5 bin when b is the local maximum; a equal to c gives 0,
  // the peak centred on the bin.
  return (static_cast<double>(best) + 0.5 * (a - c) / (a - 2 * b + c)) * binHz;
}

// Each step must be 4/3 within 0.02, so the high tom sits near 16/9 of the low one, and all three
// must fall between 80 and 250 Hz.
TEST(KitSynthesis, TomsAreAFourthApart) {
  const double low = dominantHz(sound("Tom Low.wav"), 0.1, 60, 400);
  const double mid = dominantHz(sound("Tom Mid.wav"), 0.1, 60, 400);
  const double high = dominantHz(sound("Tom High.wav"), 0.1, 60, 400);
  EXPECT_NEAR(mid / low, 4.0 / 3.0, 0.02);
  EXPECT_NEAR(high / mid, 4.0 / 3.0, 0.02);
  EXPECT_GT(low, 80.0);
  EXPECT_LT(high, 250.0);
}

TEST(KitSynthesis, BandLimitedSquareLeavesNothingAboveItsLimit) {
  // A naive square at this pitch would fold harmonics all over the spectrum.
  kitgen::BandLimitedSquare square(1046.7, kRate, 15000.0, 0.3);
  std::vector<float> samples(8192);
  for (float& x : samples) x = static_cast<float>(square.next());
  const std::vector<double> power = kitgen_test::powerSpectrum(samples, true);
  const double binHz = kRate / static_cast<double>(samples.size());
  EXPECT_LT(kitgen_test::energyFraction(power, binHz, 16000, 22050), 1e-7);
  EXPECT_GT(kitgen_test::energyFraction(power, binHz, 1000, 1100), 0.5);
}

TEST(KitSynthesis, FinishingNormalisesFadesAndLeavesSilenceSilent) {
  // 4410 samples (0.1 s), all positive with a peak of 0.5, so finishing must rescale them, and
  // with a DC offset of 0.3 the tone stays far from zero at the end.
  std::vector<double> tone(4410);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.3 + 0.2 * std::sin(0.05 * static_cast<double>(i));
  const std::vector<float> finished = kitgen::finishSound(tone, 0.01);
  float peak = 0;
  for (float x : finished) peak = std::max(peak, std::abs(x));
  // Normalisation sets the largest magnitude to kPeakLevel, within 1e-6.
  EXPECT_NEAR(peak, kitgen::kPeakLevel, 1e-6);
  EXPECT_EQ(finished.back(), 0.0f);

  // An all-zero input must come out all zero; a NaN from scaling by a zero peak would fail the
  // equality.
  const std::vector<float> silence = kitgen::finishSound(std::vector<double>(100, 0.0), 0.001);
  EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](float x) { return x == 0.0f; }));
}

}  // namespace
