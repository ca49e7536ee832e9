// VemoFilter's modulation sources: the envelope's times, the LFO's period
// and sample-and-hold, and the envelope triggers on the host's tempo grid.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "common/crt_random.h"
#include "tests/effects/filter/filter_test_support.h"

namespace {

using namespace vemo::effects;
using namespace vemo::effects::filter;
using vemo::test::gHostAnswersTime;
using vemo::test::gTime;
using vemo::test::makeFilter;
using vemo::test::tempoHost;

// Samples per control step; it converts the LFO's period in samples into the steps that advance()
// counts.
constexpr int kControlInterval = 16;

// ---- Envelope ---------------------------------------------------------------

struct EnvelopeCase {
  // Attack and release are knob values from 0 to 1; rate is the sample rate in Hz.
  float attack;
  float release;
  float rate;
};

// Lets googletest print a case readably in failure messages instead of as raw bytes.
void PrintTo(const EnvelopeCase& c, std::ostream* os) {
  *os << "attack " << c.attack << ", release " << c.release << " at " << c.rate << " Hz";
}

class FilterEnvelopeTimes : public testing::TestWithParam<EnvelopeCase> {};

// Rise 0..1 in 1000^attack * 0.1 ms, fall to 1 % in 1000^release * 1 ms,
// counted in control steps of 16 samples.
TEST_P(FilterEnvelopeTimes, RiseAndFallTakeTheirKnobTimes) {
  const EnvelopeCase c = GetParam();
  FilterEnvelope envelope;
  // The attack increment and release factor are both derived from the knob value and the rate
  // before the envelope runs.
  envelope.setRates(FilterEnvelope::attackIncrement(c.attack, c.rate),
                    FilterEnvelope::releaseFactor(c.release, c.rate));
  envelope.trigger();
  int rise = 0;
  // The loop cap ends the count if the level never reaches 1, so a broken envelope fails the check
  // instead of hanging.
  while (envelope.level() < 1.0f && rise < 1000000) {
    envelope.advance();
    ++rise;
  }
  // For attack 0.5 at 44100 Hz: 1000^0.5 ≈ 31.62, and 31.62 × 0.0001 × 44100 ≈ 139.4 advances.
  EXPECT_NEAR(rise, std::pow(1000.0, c.attack) * 0.0001 * c.rate, 1.0);
  int fall = 0;
  while (envelope.level() > 0.01f && fall < 10000000) {
    envelope.advance();
    ++fall;
  }
  EXPECT_EQ(envelope.stage(), FilterEnvelope::Stage::Release);
  // For release 0.5 at 44100 Hz: 31.62 × 0.001 × 44100 ≈ 1394.5 advances to fall to 1 %.
  EXPECT_NEAR(fall, std::pow(1000.0, c.release) * 0.001 * c.rate, 1.5);
  for (int i = 0; i < 100000; ++i) envelope.advance();
  // After a long release the level settles exactly at kFloor rather than decaying toward zero
  // forever.
  EXPECT_EQ(envelope.level(), FilterEnvelope::kFloor);
}

INSTANTIATE_TEST_SUITE_P(Knobs, FilterEnvelopeTimes,
                         testing::Values(EnvelopeCase{0.0f, 0.0f, 44100.0f},
                                         EnvelopeCase{0.5f, 0.5f, 44100.0f},
                                         EnvelopeCase{0.2474f, 0.2328f, 96000.0f},
                                         EnvelopeCase{1.0f, 0.4398f, 48000.0f}));

// ---- LFO --------------------------------------------------------------------

TEST(FilterLfo, PeriodFollowsTheRateKnob) {
  for (const float rate : {44100.0f, 96000.0f}) {
    for (const float knob : {0.5f, 1.0f}) {
      FilterLfo lfo;
      const float increment = FilterLfo::increment(knob, rate);
      std::vector<int> rises;  // steps where the square wave turns positive
      float previous = -1.0f;
      for (int step = 0; step < 200000 && rises.size() < 4; ++step) {
        lfo.advance(increment, 1.0f, FilterLfo::kSquare, false);
        if (lfo.output() > 0.0f && previous < 0.0f) rises.push_back(step);
        previous = lfo.output();
      }
      ASSERT_EQ(rises.size(), 4u);
      // The period is 25 / 500^knob seconds; at knob 1 and 44100 Hz that is 0.05 s, or 0.05 ×
      // 44100 / 16 ≈ 137.8 steps.
      const double expectedSteps = 25.0 / std::pow(500.0, knob) * rate / kControlInterval;
      // Averaging over the three periods between the first and the fourth rise evens out the step
      // rounding of each single period.
      EXPECT_NEAR((rises[3] - rises[0]) / 3.0, expectedSteps, 1.5) << knob << " at " << rate;
    }
  }
}

TEST(FilterLfo, DepthLaw) {
  // Depth stays at 0 up to at least 0.01, reaches 0.1 at half and 2 at full.
  EXPECT_EQ(FilterLfo::depth(0.0f), 0.0f);
  EXPECT_EQ(FilterLfo::depth(0.01f), 0.0f);
  EXPECT_NEAR(FilterLfo::depth(0.5f), 0.1, 1e-6);
  EXPECT_NEAR(FilterLfo::depth(1.0f), 2.0, 1e-5);
}

TEST(FilterLfo, SampleAndHoldDrawsOneRuntimeRandomValuePerPeriod) {
  FilterLfo lfo;
  const float increment = FilterLfo::increment(1.0f, 44100.0f);  // 0.05 s
  std::vector<float> values;
  for (int step = 0; step < 700; ++step) {  // about five periods of 138 steps
    lfo.advance(increment, 1.0f, FilterLfo::kSampleAndHold, false);
    // A value is recorded each time raw() changes; the initial 0 is not recorded.
    if (values.empty() ? lfo.raw() != 0.0f : lfo.raw() != values.back())
      values.push_back(lfo.raw());
  }
  // The C runtime's unseeded sequence: 41, 18467, 6334, ...
  vemo::CrtRandom runtime;
  ASSERT_EQ(values.size(), 5u);
  // Each held value is the runtime's next draw divided by 16384, less 1.
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(values[i], runtime.next() / 16384.0f - 1.0f);

  // Held (LfoSync on): only a restart brings a new value.
  const float held = lfo.raw();
  for (int step = 0; step < 700; ++step)
    lfo.advance(increment, 1.0f, FilterLfo::kSampleAndHold, true);
  EXPECT_EQ(lfo.raw(), held);
  // A restart with true draws the next value of the same sequence; with false, raw returns to 0.
  lfo.restart(true);
  EXPECT_FLOAT_EQ(lfo.raw(), runtime.next() / 16384.0f - 1.0f);
  lfo.restart(false);
  EXPECT_EQ(lfo.raw(), 0.0f);
}

// ---- Envelope triggers on the tempo grid --------------------------------------

class FilterTriggers : public testing::Test {
 protected:
  void SetUp() override {
    // gTime and gHostAnswersTime are globals that tempoHost answers from, so each test resets them
    // before building the plugin.
    gTime = {};
    gTime.sampleRate = 44100.0;
    gTime.tempo = 120.0;  // a sixteenth note every 5512.5 samples
    gTime.flags = vst::kVstTransportPlaying | vst::kVstTempoValid;
    gHostAnswersTime = true;
    plugin = makeFilter(tempoHost);
    plugin->setProgram(5);  // a fresh program: no LFO, no sync
  }

  // The samples of one block at song position `position` where triggers fire.
  std::vector<int32_t> firings(double position, int32_t frames) {
    gTime.samplePos = position;
    FilterDsp& dsp = plugin->dsp();
    dsp.beginBlock(*plugin, frames);
    std::vector<int32_t> fired;
    for (int32_t i = 0; i < frames; ++i) {
      const uint32_t before = dsp.triggersFired();
      dsp.beforeSample(i);
      if (dsp.triggersFired() != before) fired.push_back(i);
    }
    return fired;
  }

  std::unique_ptr<vemo::test::FilterPlugin> plugin;
};

struct GridCase {
  const char* name;
  float envStep;  // host value
  double position;
  int32_t frames;
  std::vector<int32_t> expected;
};

TEST_F(FilterTriggers, FireOnTheGridOneSampleAheadOfEachPoint) {
  // At 120 BPM and 44100 Hz a quarter note is 22050 samples, and each firing comes one sample
  // before its grid point: 22050 − 1 = 22049, and from 30000 the next point 44100 gives 44100 −
  // 30000 − 1 = 14099. Host values 0, 0.2, 0.4, 0.6 and 1 step by 1, 2, 4, 8 and 16 sixteenths;
  // for example, 11025 − 5000 − 1 = 6024.
  const GridCase cases[] = {
      {"1/4 from the song start", 0.4f, 0.0, 44100, {0, 22049}},
      {"1/4, block starting mid-grid", 0.4f, 30000.0, 20000, {14099}},
      {"1/4, block starting on a point", 0.4f, 22050.0, 100, {0}},
      {"1/4, point 5 samples in", 0.4f, 22045.0, 100, {4}},
      {"1/4 far into the song", 0.4f, 22050.0 * 1000 - 10, 20, {9}},
      {"1/1: every sixteenth", 0.0f, 0.0, 12000, {0, 5511, 11024}},
      {"1/2: every second sixteenth", 0.2f, 5000.0, 12000, {6024}},
      {"1/8: every eighth sixteenth", 0.6f, 0.0, 50000, {0, 44099}},
      {"1/16: every sixteenth sixteenth", 1.0f, 0.0, 100000, {0, 88199}},
  };
  for (const GridCase& c : cases) {
    // The cases share one plugin; each sets its own step before its block.
    plugin->setParameter(kEnvStep, c.envStep);
    EXPECT_EQ(firings(c.position, c.frames), c.expected) << c.name;
  }
}

TEST_F(FilterTriggers, AFiringRestartsTheEnvelopeAndLightsTheLamp) {
  // On the quarter-note grid the first firing is at sample 0 and the next at 22049, so the later
  // blocks here fire nothing.
  plugin->setParameter(kEnvStep, 0.4f);
  firings(0.0, 1000);
  EXPECT_EQ(plugin->dsp().envelope().stage(), FilterEnvelope::Stage::Attack);
  EXPECT_EQ(plugin->dsp().envelope().level(), FilterEnvelope::kFloor);
  // Counting down 1000 per block, the lamp is still at least 1 after four blocks and below 1 after
  // five, so kTriggerLightSamples lies between 4001 and 5000.
  EXPECT_EQ(plugin->dsp().triggerLightCountdown(), FilterDsp::kTriggerLightSamples);
  // The lamp counts down by the block length before each block.
  for (int block = 1; block < 5; ++block) {
    firings(1000.0 * block, 1000);
    EXPECT_GE(plugin->dsp().triggerLightCountdown(), 1) << block;
  }
  firings(5000.0, 1000);
  EXPECT_LT(plugin->dsp().triggerLightCountdown(), 1);
}

TEST_F(FilterTriggers, NoneWithoutAPlayingTransportOrAnAnswer) {
  plugin->setParameter(kEnvStep, 0.0f);
  // The tempo is valid but the transport is stopped.
  gTime.flags = vst::kVstTempoValid;  // stopped
  EXPECT_TRUE(firings(0.0, 44100).empty());
  gTime.flags = vst::kVstTransportPlaying;
  gHostAnswersTime = false;
  EXPECT_TRUE(firings(0.0, 44100).empty());
  gHostAnswersTime = true;
  gTime.tempo = 0.0;  // no usable tempo
  EXPECT_TRUE(firings(0.0, 44100).empty());
  // With no firing the lamp never lights and the envelope stays idle.
  EXPECT_EQ(plugin->dsp().triggerLightCountdown(), 0);
  EXPECT_EQ(plugin->dsp().envelope().stage(), FilterEnvelope::Stage::Idle);
}

TEST_F(FilterTriggers, WithLfoSyncAFiringRestartsTheLfo) {
  plugin->setParameter(kEnvStep, 0.0f);
  plugin->setParameter(kLfoSync, 1.0f);
  plugin->setParameter(kLfoWave, 1.0f);  // sample and hold: a fresh random value
  plugin->setParameter(kLfoDepth, 1.0f);
  firings(0.0, 10);
  // The first firing restarts the LFO, which draws the first value of the unseeded sequence.
  EXPECT_FLOAT_EQ(plugin->dsp().lfo().raw(), 41 / 16384.0f - 1.0f);
  plugin->setParameter(kLfoWave, 0.0f);  // any other wave restarts at 0
  // 5512.5 × 4 = 22050 is a sixteenth point, so this block fires at sample 0 and restarts the LFO.
  firings(5512.5 * 4, 10);
  EXPECT_EQ(plugin->dsp().lfo().raw(), 0.0f);
}

}  // namespace
