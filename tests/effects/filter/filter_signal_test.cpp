// VemoFilter's signal path: the filter response at every rate, the dry/wet
// and level laws, and what the envelope and LFO switches do to the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "tests/effects/filter/filter_test_support.h"
#include "tests/effects/resonant_filter/filter_reference.h"

namespace {

using namespace vemo::effects;
using namespace vemo::effects::filter;
using namespace vemo::test;

// A fresh program with the given values in force at once.
std::unique_ptr<FilterPlugin> filterWith(std::initializer_list<std::pair<int, float>> values,
                                         vst::audioMasterCallback host = nullptr,
                                         float rate = 44100.0f) {
  // Program 5 is one of the unnamed "-" programs. The jump comes last, so every value set above,
  // at the chosen rate, is in force before the first sample with no smoothing ramp.
  auto plugin = makeFilter(host);
  plugin->setProgram(5);
  plugin->setSampleRate(rate);
  for (const auto& [index, value] : values) plugin->setParameter(index, value);
  jumpToValues(*plugin);
  return plugin;
}

// One response check: the FilterType knob, the reference shape it must match, the cutoff and Q
// knobs, and the sample rate.
struct ResponseCase {
  float typeValue;
  ReferenceType expected;
  float cutoff;
  float q;
  float rate;
};

// Gives each parameterised instance a readable description in failure messages.
void PrintTo(const ResponseCase& c, std::ostream* os) {
  *os << "type " << c.typeValue << ", cutoff " << c.cutoff << ", Q " << c.q << " at " << c.rate
      << " Hz";
}

class FilterResponse : public testing::TestWithParam<ResponseCase> {};

// Fully wet at unity level the output is the four-pole filter alone: the
// cookbook stage's magnitude squared, its cutoff in Hz the same at every rate.
TEST_P(FilterResponse, IsTheSquaredCookbookStage) {
  // Each tone is measured at half, at and at twice the reference cutoff, so both the passband and
  // the slope are checked.
  const ResponseCase c = GetParam();
  const double fs = c.rate;
  const double f0 = referenceCutoffHz(c.cutoff);
  for (const double ratio : {0.5, 1.0, 2.0}) {
    auto plugin = filterWith({{kFilterType, c.typeValue},
                              {kFilterFrequency, c.cutoff},
                              {kFilterQ, c.q},
                              {kMix, 1.0f},
                              {kLevel, 0.5f}},
                             nullptr, c.rate);
    const double frequency = snapToWindow(f0 * ratio, fs);
    const std::vector<float> output = runMono(*plugin, sineWave(frequency, fs, 0.25, 2 * kWindow));
    // The input amplitude is 0.25. The four-pole output is two identical cookbook stages in
    // series, which is why the single-stage magnitude is squared.
    const double expected =
        0.25 * std::pow(cookbookMagnitude(c.expected, f0, referenceQ(c.q), frequency, fs), 2.0);
    // The measured amplitude must be within 0.5% of the prediction.
    EXPECT_NEAR(toneAmplitude(output, kWindow, frequency, fs) / expected, 1.0, 0.005)
        << "rate " << c.rate << ", tone " << frequency << " Hz, cutoff " << f0 << " Hz";
  }
}

// The same knob settings appear at 44100, 48000 and 96000 Hz, which shows that the cutoff in Hz
// does not depend on the rate.
INSTANTIATE_TEST_SUITE_P(
    TypesAndRates, FilterResponse,
    testing::Values(ResponseCase{0.0f, ReferenceType::LowPass, 0.5f, 0.5f, 44100.0f},
                    ResponseCase{0.0f, ReferenceType::LowPass, 0.5f, 0.5f, 96000.0f},
                    ResponseCase{0.4f, ReferenceType::LowPass, 0.3668f, 0.6485f, 48000.0f},
                    ResponseCase{0.5f, ReferenceType::BandPass, 0.4269f, 0.6741f, 44100.0f},
                    ResponseCase{0.8f, ReferenceType::BandPass, 0.4269f, 0.6741f, 96000.0f},
                    ResponseCase{1.0f, ReferenceType::HighPass, 0.3677f, 0.6131f, 48000.0f}));

// Mix 0 gives dry 1 and wet 0, and level 0.5 gives gain 1 (see OutputLaws). The output must equal
// the input to 1e-6, even with a narrow, resonant filter setting that would show if any wet signal
// leaked through.
TEST(FilterSignal, MixZeroAtLevelHalfPassesTheInput) {
  auto plugin =
      filterWith({{kMix, 0.0f}, {kLevel, 0.5f}, {kFilterFrequency, 0.2f}, {kFilterQ, 1.0f}});
  const std::vector<float> input = testNoise(4096);
  const std::vector<float> output = runMono(*plugin, input);
  for (size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(output[i], input[i], 1e-6f) << i;
}

// Knob 0.75 gives 32^0.25 ≈ 2.378. The same law gives 20·log10(32^0.5) ≈ 15.05 dB at the ends.
TEST(FilterSignal, LevelScalesByThirtyTwoToTheKnobMinusHalf) {
  auto plugin = filterWith({{kMix, 0.0f}, {kLevel, 0.75f}});
  const std::vector<float> input = testNoise(1024);
  const std::vector<float> output = runMono(*plugin, input);
  for (size_t i = 0; i < input.size(); ++i)
    ASSERT_NEAR(output[i], input[i] * std::pow(32.0f, 0.25f), 1e-5f);
}

// gTime and gHostAnswersTime are globals shared with other tests, so they are reset here. This
// fixes a playing transport at 140 BPM. EnvDepth 0.5 displays "0.00", so only then should a
// tempo-driven envelope leave the sound the same as with no host.
TEST(FilterSignal, EnvelopeDepthHalfTakesTheEnvelopeOutOfTheCutoff) {
  gTime = {};
  gTime.sampleRate = 44100.0;
  gTime.tempo = 140.0;
  gTime.flags = vst::kVstTransportPlaying;
  gHostAnswersTime = true;
  const std::vector<float> input = testNoise(44100);
  for (const float depth : {0.5f, 1.0f, 0.0f}) {
    const std::initializer_list<std::pair<int, float>> values = {{kEnvDepth, depth},
                                                                 {kEnvStep, 0.0f},
                                                                 {kEnvRelease, 0.3f},
                                                                 {kMix, 1.0f},
                                                                 {kFilterFrequency, 0.4f}};
    // This plugin gets tempoHost, which answers the time request from gTime. The second plugin has
    // no host callback at all.
    auto playing = filterWith(values, tempoHost);
    auto silentHost = filterWith(values);
    const bool same = runMono(*playing, input) == runMono(*silentHost, input);
    EXPECT_EQ(same, depth == 0.5f) << "EnvDepth " << depth;
    // Triggers do fire even at depth 0.5, so the outputs match because the depth is zero and not
    // because the envelope never ran.
    EXPECT_GT(playing->dsp().triggersFired(), 0u);
  }
}

// The loop order 0.01, 0, 0.02 puts the first depth that changes the sound last. Both plugins
// share the rate and depth, so only the routing switches differ between them.
TEST(FilterSignal, LfoDepthUpToOneHundredthMovesNothing) {
  const std::vector<float> input = testNoise(44100);
  for (const float depth : {0.01f, 0.0f, 0.02f}) {
    auto modulated = filterWith(
        {{kLfoFrequency, 1.0f}, {kLfoQ, 1.0f}, {kLfoDepth, depth}, {kLfoRate, 1.0f}, {kMix, 1.0f}});
    auto plain = filterWith({{kLfoDepth, depth}, {kLfoRate, 1.0f}, {kMix, 1.0f}});
    EXPECT_EQ(runMono(*modulated, input) == runMono(*plain, input), depth <= 0.01f) << depth;
  }
}

TEST(FilterSignal, LfoToLevelIsATremoloAroundHalfTheGain) {
  // With no depth the LFO output is 0 and the level sits at half.
  auto still = filterWith({{kLfoLevel, 1.0f}, {kLfoDepth, 0.0f}, {kMix, 0.0f}});
  const std::vector<float> input = testNoise(2048);
  const std::vector<float> output = runMono(*still, input);
  for (size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(output[i], 0.5f * input[i], 1e-6f);

  // A square LFO of depth 1 swings the gain between 0 and 1.
  auto swinging = filterWith(
      {{kLfoLevel, 1.0f}, {kLfoDepth, 0.8846f}, {kLfoWave, 0.25f}, {kLfoRate, 0.0f}, {kMix, 0.0f}});
  // Fifteen seconds of constant 1.0 in 4096-sample blocks make the output the gain itself. At 2 s
  // (LFO +1) it is near 0, and at 14 s (LFO −1) it is near 1, which is 0.5·(1 − LFO).
  const std::vector<float> ones(44100 * 15, 1.0f);
  const std::vector<float> gain = runMono(*swinging, ones, 4096);
  EXPECT_NEAR(gain[44100 * 2], 0.0f, 0.01f);   // first half period: output +1
  EXPECT_NEAR(gain[44100 * 14], 1.0f, 0.01f);  // second half: output -1
}

// The resonance of the filter's current coefficients (the damping is 1 / Q).
double qOf(const ResonantCoefficients& c) { return 1.0 / static_cast<double>(c.k); }

TEST(FilterSignal, LfoToQMultipliesTheResonanceByFourToTheLfoOutput) {
  const float depthKnob = 0.7f;
  const double depth = std::pow(400.0, depthKnob) / 200.0;
  auto plugin = filterWith({{kFilterQ, 0.5f},
                            {kLfoQ, 1.0f},
                            {kLfoWave, 0.25f},
                            {kLfoRate, 0.0f},
                            {kLfoDepth, depthKnob}});
  FilterDsp& dsp = plugin->dsp();
  // This is needed before smoothingStep is driven directly, so the values from filterWith are in
  // place.
  runMono(*plugin, std::vector<float>(16, 0.0f));  // performs the pending jump
  // Square wave, 25 s period: +1 for the first 12.5 s (34450 control steps).
  for (int step = 0; step < 3000; ++step) dsp.smoothingStep(true);
  EXPECT_NEAR(qOf(dsp.resonantFilter().coefficients()), std::pow(4.0, depth), 0.005);
  // 43000 steps in total is about 15.6 s, inside the −1 half (12.5–25 s).
  for (int step = 0; step < 40000; ++step) dsp.smoothingStep(true);
  EXPECT_NEAR(qOf(dsp.resonantFilter().coefficients()), std::pow(4.0, -depth), 0.005);

  // With the LFO routed away from Q, the next 3000 steps must bring the resonance back to the base
  // value of 1.0.
  plugin->setParameter(kLfoQ, 0.0f);
  for (int step = 0; step < 3000; ++step) dsp.smoothingStep(true);
  EXPECT_NEAR(qOf(dsp.resonantFilter().coefficients()), 1.0, 0.005);
}

}  // namespace
