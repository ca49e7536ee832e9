// The flanger's and the chorus's swept delay, measured from outside: the
// delay each channel reads at, sample by sample, against the laws of the
// knobs; the sweep's period over a long session; a NaN that reaches the
// feedback loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "dsp/output_stage.h"
#include "effects/chorus/chorus_dsp.h"
#include "effects/chorus/chorus_identity.h"
#include "effects/flanger/flanger_dsp.h"
#include "effects/flanger/flanger_identity.h"
#include "effects/frame/effect_plugin.h"

namespace {

using namespace vemo::effects;

struct Delays {
  std::vector<double> left;
  std::vector<double> right;  // NaN where the probe cannot tell
};

// Runs a ramp through the fully wet effect at unit gain: the cubic
// reproduces straight lines, so each output is the ramp at the delay read,
// and (ramp - output) / slope is that delay. The ramp stays below the
// lines' +/-10 bound; samples whose reads reach back over its restart are
// left out.
template <class Dsp>
Delays measureDelays(EffectPlugin<Dsp>& plugin, int frames, double longestDelay) {
  constexpr int kRampPeriod = 1 << 18;
  constexpr double kSlope = 1.0 / (1 << 15);  // up to 8
  constexpr int kBlock = 512;
  const double gain = vemo::dsp::outputLevelGain(0.5f);
  Delays delays{std::vector<double>(frames), std::vector<double>(frames)};
  std::vector<float> ramp(kBlock), outL(kBlock), outR(kBlock);
  for (int start = 0; start < frames; start += kBlock) {
    const int count = std::min(kBlock, frames - start);
    for (int k = 0; k < count; ++k)
      ramp[k] = static_cast<float>(((start + k) % kRampPeriod) * kSlope);
    float* inputs[] = {ramp.data(), ramp.data()};
    float* outputs[] = {outL.data(), outR.data()};
    plugin.processReplacing(inputs, outputs, count);
    for (int k = 0; k < count; ++k) {
      const bool known = (start + k) % kRampPeriod > longestDelay + 4.0;
      const double x = ramp[k];
      delays.left[start + k] = known ? (x - outL[k] / gain) / kSlope : std::nan("");
      delays.right[start + k] = known ? (x - outR[k] / gain) / kSlope : std::nan("");
    }
  }
  return delays;
}

struct SweepCase {
  const char* what;
  float sampleRate;
  float time;
  float rate;
  float depth;
};

// Checks one effect's sweep against the knobs' laws: the base delay
// 0.0005 * range^Time seconds; the left channel swinging between base *
// 2^depth and base / 2^depth, top and bottom half a period of
// 1 / (0.05 * 200^Rate) seconds apart; the right channel the mirror image
// (left * right = base^2 throughout). One whole period is measured once the
// line holds the longest delay.
template <class Dsp>
void checkSweep(const EffectIdentity& identity, double timeRange, int mixIndex,
                const SweepCase& c) {
  SCOPED_TRACE(c.what);
  auto plugin = std::make_unique<EffectPlugin<Dsp>>(nullptr, identity, nullptr);
  plugin->setSampleRate(c.sampleRate);
  plugin->setParameter(0, c.time);
  plugin->setParameter(1, c.rate);
  plugin->setParameter(2, c.depth);
  if (mixIndex == 4) plugin->setParameter(3, 0.0f);  // the flanger's feedback
  plugin->setParameter(mixIndex, 1.0f);
  plugin->setParameter(mixIndex + 1, 0.5f);
  plugin->setProgram(plugin->getProgram());  // in force at once

  const double base = 0.0005 * std::pow(timeRange, c.time) * c.sampleRate;
  const double hz = 0.05 * std::pow(200.0, c.rate);
  const double period = c.sampleRate / hz;
  const double top = base * std::exp2(c.depth);
  const int frames = static_cast<int>(top + period) + 20;
  const Delays delays = measureDelays(*plugin, frames, top);

  // The phase may pass either end by less than one increment.
  const double overshoot = std::exp2(c.depth * 4.0 * hz / c.sampleRate) - 1.0;
  const double tolerance = std::max(0.5, 2e-4 * top) + overshoot * top;
  int highest = -1;
  int lowest = -1;
  for (int n = 0; n < frames; ++n) {
    const double left = delays.left[n];
    if (std::isnan(left)) continue;
    if (highest < 0 || left > delays.left[highest]) highest = n;
    if (lowest < 0 || left < delays.left[lowest]) lowest = n;
    ASSERT_NEAR(left * delays.right[n], base * base, 3.0 * tolerance * base) << "sample " << n;
  }
  ASSERT_GE(highest, 0);
  EXPECT_NEAR(delays.left[highest], top, tolerance);
  EXPECT_NEAR(delays.left[lowest], base / std::exp2(c.depth), tolerance);
  if (c.depth > 0.0f) {
    EXPECT_NEAR(std::abs(highest - lowest), period / 2.0, 4.0);
  }
}

TEST(SweptDelay, FlangerSweepsBothChannelsOppositeWays) {
  const SweepCase cases[] = {
      {"full depth, longest time, 44.1 kHz", 44100.0f, 1.0f, 0.8f, 1.0f},
      // 7680 samples at the top: past a ring of 4096, so the line must be
      // sized from the rate.
      {"full depth, longest time, 192 kHz", 192000.0f, 1.0f, 0.8f, 1.0f},
      {"no depth: a static comb", 48000.0f, 0.3f, 0.5f, 0.0f},
      {"shortest time", 44100.0f, 0.0f, 1.0f, 0.5f},
  };
  for (const SweepCase& c : cases) checkSweep<FlangerDsp>(kFlangerIdentity, 40.0, flanger::kMix, c);
}

TEST(SweptDelay, ChorusSweepsBothChannelsOppositeWaysWithoutFoldingBack) {
  const SweepCase cases[] = {
      // The factory program "Rain" reaches 111 ms: 4917 samples at 44.1 kHz
      // and 21404 at 192 kHz, both past a ring of 4096.
      {"Rain, 44.1 kHz", 44100.0f, 0.7775f, 0.5957f, 0.6250f},
      {"Rain, 192 kHz", 192000.0f, 0.7775f, 0.5957f, 0.6250f},
      {"longest time, full depth: 600 ms", 44100.0f, 1.0f, 1.0f, 1.0f},
      {"no depth: a plain delay", 96000.0f, 0.5f, 0.9f, 0.0f},
  };
  for (const SweepCase& c : cases) checkSweep<ChorusDsp>(kChorusIdentity, 600.0, chorus::kMix, c);
}

// At a slow rate and a high sample rate the increment is a few millionths;
// each period over a long session (about ten minutes here) still lasts
// 4 / increment samples to within the one sample the turn may overshoot.
TEST(SweptDelay, SweepKeepsItsPeriodOverALongSession) {
  const double increment = TriangleOscillator::incrementFor(0.05 * std::pow(200.0, 0.3), 192000.0);
  TriangleOscillator oscillator;
  oscillator.restartUpward(increment);
  const double period = 4.0 / increment;
  long lastTurn = -1;
  int periods = 0;
  double previous = oscillator.increment();
  for (long n = 0; n < 120'000'000L; ++n) {
    oscillator.advance();
    if (oscillator.increment() > 0.0 && previous < 0.0) {  // turned upward at the bottom
      if (lastTurn >= 0) {
        ASSERT_NEAR(static_cast<double>(n - lastTurn), period, 4.0) << "period " << periods;
        ++periods;
      }
      lastTurn = n;
    }
    previous = oscillator.increment();
  }
  EXPECT_GT(periods, 100);
  EXPECT_LE(std::abs(oscillator.phase()), 1.0 + increment);
}

// Feedback 1 keeps a NaN that reached the line going round for ever unless
// the read is held; held, it leaves with the line's length.
TEST(SweptDelay, FlangerRecoversFromANaNInTheLoop) {
  auto plugin = std::make_unique<EffectPlugin<FlangerDsp>>(nullptr, kFlangerIdentity, nullptr);
  plugin->setParameter(flanger::kFeedback, 1.0f);
  plugin->setParameter(flanger::kDepth, 1.0f);
  plugin->setProgram(plugin->getProgram());
  std::vector<float> in(4096, 0.0f), outL(4096), outR(4096);
  in[10] = std::numeric_limits<float>::quiet_NaN();
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {outL.data(), outR.data()};
  plugin->processReplacing(inputs, outputs, 4096);
  in[10] = 0.0f;
  for (int block = 0; block < 4; ++block) plugin->processReplacing(inputs, outputs, 4096);
  for (int n = 0; n < 4096; ++n) {
    ASSERT_TRUE(std::isfinite(outL[n]) && std::isfinite(outR[n])) << n;
    ASSERT_LE(std::abs(outL[n]), 100.0f);
  }
}

// Hosts automate wildly: random legal values (ends included) at random
// moments, program switches and sample rates from 8 kHz to beyond the
// sized lines, over blocks of 1 to 4096 frames of a +/-0.5 square wave.
template <class Dsp>
void checkHostileAutomation(const EffectIdentity& identity) {
  SCOPED_TRACE(identity.effectName);
  auto plugin = std::make_unique<EffectPlugin<Dsp>>(nullptr, identity, nullptr);
  const int parameters = static_cast<int>(identity.parameters.size());
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(0.0f, 1.0f);
  const float rates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 1e6f};
  std::vector<float> in(4096), outL(4096), outR(4096);
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i / 37) % 2 != 0 ? 0.5f : -0.5f;
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {outL.data(), outR.data()};
  float peak = 0.0f;
  for (int round = 0; round < 2000; ++round) {
    if (round % 250 == 0) plugin->setSampleRate(rates[random() % std::size(rates)]);
    const unsigned what = random() % 10;
    if (what < 6) {
      plugin->setParameter(static_cast<int32_t>(random() % parameters),
                           random() % 3 == 0 ? static_cast<float>(random() % 2) : value(random));
    } else if (what < 8) {
      plugin->setProgram(static_cast<int32_t>(random() % identity.numPrograms));
    }
    const auto frames = static_cast<int32_t>(1 + random() % in.size());
    plugin->processReplacing(inputs, outputs, frames);
    for (int32_t i = 0; i < frames; ++i) {
      ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << "round " << round;
      peak = std::max({peak, std::abs(outL[i]), std::abs(outR[i])});
    }
  }
  EXPECT_LE(peak, 100.0f);
}

TEST(SweptDelay, AnyAutomationKeepsTheOutputFiniteAndBounded) {
  checkHostileAutomation<FlangerDsp>(kFlangerIdentity);
  checkHostileAutomation<ChorusDsp>(kChorusIdentity);
}

}  // namespace
