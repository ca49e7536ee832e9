// VemoReverb: line lengths and impulse positions at two rates, the mix
// edges, the mono sum, silence without subnormal states, bounded output,
// the parameter texts, the factory bank and the chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/frame/effect_plugin.h"
#include "effects/reverb/reverb_dsp.h"
#include "effects/reverb/reverb_identity.h"

namespace {

using namespace vemo::effects;
using namespace vemo::effects::reverb;

using ReverbPlugin = EffectPlugin<ReverbDsp>;

// Pairs are applied in list order, so a repeated index keeps its last value. The one-frame
// render's output in out is thrown away; it only makes the plug-in apply its pending changes
// before the caller reads its state.
std::unique_ptr<ReverbPlugin> reverbWith(std::initializer_list<std::pair<int, float>> values,
                                         float rate = 44100.0f) {
  auto plugin = std::make_unique<ReverbPlugin>(nullptr, kReverbIdentity, nullptr);
  plugin->setSampleRate(rate);
  for (const auto& [index, value] : values) plugin->setParameter(index, value);
  plugin->setProgram(plugin->getProgram());  // in force at once
  // The render performs the jump before its first sample.
  float silence[2] = {0.0f, 0.0f};
  float out[2][1];
  // Each channel's input is a single silent sample, and each output is a one-sample row of out.
  float* inputs[2] = {silence, silence + 1};
  float* outputs[2] = {out[0], out[1]};
  plugin->processReplacing(inputs, outputs, 1);
  return plugin;
}

// Output of run: two channels, each as long as the left input.
struct Stereo {
  std::vector<float> left;
  std::vector<float> right;
};

// Feeds the inputs through processReplacing in blocks of block frames; the last block is shorter
// when the length is not a multiple. For example, 6000 frames at 512 give eleven full blocks and
// one of 368. The right input must be at least as long as the left.
Stereo run(ReverbPlugin& plugin, const std::vector<float>& left, const std::vector<float>& right,
           int32_t block = 512) {
  Stereo out{std::vector<float>(left.size()), std::vector<float>(left.size())};
  for (size_t start = 0; start < left.size(); start += static_cast<size_t>(block)) {
    const auto frames =
        static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), left.size() - start));
    // The const_cast only fits the float* array the call takes; the vectors are not meant to be
    // written.
    float* inputs[2] = {const_cast<float*>(left.data() + start),
                        const_cast<float*>(right.data() + start)};
    float* outputs[2] = {out.left.data() + start, out.right.data() + start};
    plugin.processReplacing(inputs, outputs, frames);
  }
  return out;
}

// The length must be at least 1, since sample 0 is written unconditionally.
std::vector<float> impulse(size_t length, float height = 1.0f) {
  std::vector<float> signal(length, 0.0f);
  signal[0] = height;
  return signal;
}

// Rounds to the nearest sample. At 96 kHz, tuning 1116 scales to 2429.39 and gives 2429, and
// tuning 1139 gives 2479.
int32_t expectedLength(int32_t tuning, double rate) {
  return static_cast<int32_t>(std::lround(tuning * rate / 44100.0));
}

// Each channel's lines are the tuning plus 23 samples per channel index, scaled from 44.1 kHz to
// the rate. The free functions at the end give the same lengths without a tank.
TEST(ReverbLines, LengthsFollowTheRateAndAreTheTuningAt44100) {
  for (const double rate : {44100.0, 96000.0, 192000.0}) {
    auto plugin = reverbWith({}, static_cast<float>(rate));
    const ReverbTank& tank = plugin->dsp().tank();
    for (int channel = 0; channel < kChannelCount; ++channel) {
      for (int c = 0; c < kCombCount; ++c) {
        EXPECT_EQ(tank.combLength(channel, c), expectedLength(kCombTuning[c] + 23 * channel, rate))
            << "comb " << c << " channel " << channel << " at " << rate;
      }
      for (int a = 0; a < kAllPassCount; ++a) {
        EXPECT_EQ(tank.allPassLength(channel, a),
                  expectedLength(kAllPassTuning[a] + 23 * channel, rate))
            << "all-pass " << a << " channel " << channel << " at " << rate;
      }
    }
  }
  EXPECT_EQ(combLength(0, 0, 44100.0), 1116);
  EXPECT_EQ(combLength(7, 1, 44100.0), 1640);
  EXPECT_EQ(allPassLength(3, 1, 44100.0), 248);
}

// An impulse into one channel's combs comes back once from each comb, at
// exactly its length (before any comb's second round trip).
TEST(ReverbLines, CombImpulsesArriveAtTheCombLengths) {
  for (const double rate : {44100.0, 96000.0}) {
    ReverbTank tank;
    tank.setSampleRate(rate);
    for (int channel = 0; channel < kChannelCount; ++channel) {
      std::set<int32_t> expected;
      for (int c = 0; c < kCombCount; ++c)
        expected.insert(expectedLength(kCombTuning[c] + 23 * channel, rate));
      // The window is twice the shortest comb, so the shortest comb's second return (at exactly
      // twice its length) falls just outside it. Every comb must still be shorter than the window
      // for its first return to be seen.
      const int32_t span = 2 * *expected.begin();
      // A set collapses equal times: two combs of one length would meet at a single sample, whose
      // height of 2 would fail the check below.
      std::set<int32_t> arrivals;
      for (int32_t t = 0; t < span; ++t) {
        const float in = t == 0 ? 1.0f : 0.0f;
        float sum = 0.0f;
        tank.runCombs(channel, &in, &sum, 1, 0.5f, 1.0f, 0.0f);
        tank.advance(1);
        // The comb sum carries a constant 0.00001 offset even in silence, so an arrival is a
        // sample that departs from that offset, and each one must be exactly the unit impulse.
        if (std::abs(sum - 0.00001f) > 1e-6f) {
          arrivals.insert(t);
          EXPECT_FLOAT_EQ(sum - 0.00001f, 1.0f) << t;
        }
      }
      EXPECT_EQ(arrivals, expected) << "channel " << channel << " at " << rate;
    }
  }
}

// An impulse through one channel's all-pass chain: non-zero exactly at the
// sums of whole multiples of the all-pass lengths.
TEST(ReverbLines, AllPassImpulsesArriveAtSumsOfTheirLengths) {
  for (const double rate : {44100.0, 96000.0}) {
    ReverbTank tank;
    tank.setSampleRate(rate);
    const int channel = 1;
    int32_t lengths[kAllPassCount];
    for (int a = 0; a < kAllPassCount; ++a)
      lengths[a] = expectedLength(kAllPassTuning[a] + 23 * channel, rate);
    // The window is 1000 samples scaled to the rate and truncated, so 2176 at 96 kHz.
    const int32_t span = static_cast<int32_t>(1000 * rate / 44100.0);
    // Starting from {0}, each all-pass adds every reachable time plus whole multiples of its
    // length below the window. With lengths 5 then 7, {0} becomes {0, 5, 10, …}, then gains 7, 12,
    // 14, 17 and so on.
    std::set<int32_t> expected{0};
    for (int a = 0; a < kAllPassCount; ++a) {
      std::set<int32_t> more;
      for (const int32_t t : expected) {
        for (int32_t s = t + lengths[a]; s < span; s += lengths[a]) more.insert(s);
      }
      expected.insert(more.begin(), more.end());
    }
    std::set<int32_t> arrivals;
    for (int32_t t = 0; t < span; ++t) {
      float v = t == 0 ? 1.0f : 0.0f;
      tank.runAllPasses(channel, &v, 1);
      tank.advance(1);
      // Unlike the combs, the all-pass chain adds no offset, so any non-zero sample is an arrival.
      if (v != 0.0f) arrivals.insert(t);
    }
    EXPECT_EQ(arrivals, expected) << rate;
  }
}

// The combs and all-passes run four samples at a time, four combs side by
// side; stretches of any length (and so any alignment of the rings' ends)
// give exactly the samples of running them one at a time.
TEST(ReverbLines, StretchesOfAnyLengthGiveTheSameSamples) {
  // Both tanks keep their default rate and so have the same line lengths.
  ReverbTank single;
  ReverbTank stretched;
  const size_t length = 20000;
  std::vector<float> noise(length);
  // A linear congruential sequence, reinterpreted as signed and scaled by 2^31 into [-1, 1), so
  // the run can be repeated.
  uint32_t state = 3;
  for (float& sample : noise) {
    state = state * 1664525u + 1013904223u;
    sample = static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
  }
  // One cycle of these stretches covers 68 samples, mixing aligned and unaligned lengths. 294
  // cycles reach 19992, so the final stretch, a 16, is clipped to the remaining 8.
  const int32_t stretches[] = {16, 7, 1, 4, 13, 16, 3, 8};
  size_t done = 0;
  for (size_t n = 0; done < length; ++n) {
    const auto count = static_cast<int32_t>(std::min<size_t>(stretches[n % 8], length - done));
    // Sixteen slots hold the longest stretch.
    float sum[16];
    float v[16];
    float expectedSum[16];
    float expectedV[16];
    // The stretched tank runs every channel over the whole stretch before a single advance. Each
    // channel overwrites sum and v, so only the last channel's samples are compared.
    for (int channel = 0; channel < kChannelCount; ++channel) {
      stretched.runCombs(channel, noise.data() + done, sum, count, 0.97f, 0.7f, 0.3f);
      for (int32_t k = 0; k < count; ++k) v[k] = sum[k];
      stretched.runAllPasses(channel, v, count);
    }
    stretched.advance(count);
    // The reference does the same work one sample at a time, advancing after each sample. It keeps
    // only the last channel's results, to match.
    for (int32_t k = 0; k < count; ++k) {
      for (int channel = 0; channel < kChannelCount; ++channel) {
        float s = 0.0f;
        single.runCombs(channel, noise.data() + done + k, &s, 1, 0.97f, 0.7f, 0.3f);
        float w = s;
        single.runAllPasses(channel, &w, 1);
        if (channel == kChannelCount - 1) {
          expectedSum[k] = s;
          expectedV[k] = w;
        }
      }
      single.advance(1);
    }
    for (int32_t k = 0; k < count; ++k) {
      // Exact equality: the grouped path must give bit-identical samples, not merely close ones.
      ASSERT_EQ(sum[k], expectedSum[k]) << done + static_cast<size_t>(k);
      ASSERT_EQ(v[k], expectedV[k]) << done + static_cast<size_t>(k);
    }
    done += static_cast<size_t>(count);
  }
}

// Through the plug-in at 96 kHz, the first echo of an impulse leaves the
// wet path at the first comb's scaled length on each side.
TEST(ReverbSignal, FirstEchoAtTheScaledCombLength) {
  const double rate = 96000.0;
  // A second plug-in fed silence gives the baseline of the constant offsets. At mix 1 the dry gain
  // is 0, so the impulse itself at sample 0 does not show.
  auto plugin = reverbWith({{kMix, 1.0f}}, static_cast<float>(rate));
  auto quiet = reverbWith({{kMix, 1.0f}}, static_cast<float>(rate));
  const std::vector<float> silence(6000, 0.0f);
  const Stereo out = run(*plugin, impulse(6000), impulse(6000));
  const Stereo baseline = run(*quiet, silence, silence);
  const auto firstEcho = [](const std::vector<float>& out, const std::vector<float>& base) {
    for (size_t i = 0; i < out.size(); ++i) {
      // Returns -1 if no sample ever departs from the baseline.
      if (std::abs(out[i] - base[i]) > 1e-4f) return static_cast<int32_t>(i);
    }
    return -1;
  };
  // The right side's first comb is 23 samples longer, so 2429 on the left and 2479 on the right at
  // 96 kHz.
  EXPECT_EQ(firstEcho(out.left, baseline.left), expectedLength(1116, rate));
  EXPECT_EQ(firstEcho(out.right, baseline.right), expectedLength(1139, rate));
}

TEST(ReverbSignal, MixZeroIsTheLevelTimesTheInputAndItsOffset) {
  std::vector<float> noise(4096);
  for (size_t i = 0; i < noise.size(); ++i)
    noise[i] = 0.5f * std::sin(0.01f * static_cast<float>(i * i % 977));
  for (const float level : {0.5f, 0.8f}) {
    // With mix 0 the wet gain is 0, so the largest size cannot leak into the output.
    auto plugin = reverbWith({{kMix, 0.0f}, {kLevel, level}, {kSize, 1.0f}});
    const Stereo out = run(*plugin, noise, noise);
    // At level 0.5 this is 32^0.5 × 0.17677669 ≈ 1.0, so the output is the input plus its offset;
    // at level 0.8 it is about 2.83.
    const float gain = std::pow(32.0f, level) * 0.17677669f;
    for (size_t i = 0; i < noise.size(); ++i)
      ASSERT_FLOAT_EQ(out.left[i], gain * (noise[i] + 0.00001f)) << i;
  }
}

// Up to mix 0.5 the dry gain stays 1 while the wet gain rises to 1. Above 0.5 the wet gain stays 1
// and the dry gain falls as 1 − mix, so 0.9983 leaves 0.0017.
TEST(ReverbSignal, MixEdgesAndTheSendProgram) {
  struct {
    float mix;
    float dry;
    float wet;
  } const cases[] = {
      {0.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {0.9983f, 1.0f - 0.9983f, 1.0f}};
  for (const auto& c : cases) {
    auto plugin = reverbWith({{kMix, c.mix}});
    EXPECT_NEAR(plugin->dsp().dryGain(), c.dry, 1e-6f) << c.mix;
    // The wet gain is compared exactly, so the edge values must come out as whole numbers.
    EXPECT_EQ(plugin->dsp().wetGain(), c.wet) << c.mix;
  }
  auto send = reverbWith({});
  EXPECT_NEAR(send->dsp().dryGain(), 0.0017f, 1e-5f);  // program 0, "-- SEND MODE --"
}

// Mono sums the inputs whenever it is not 0 (0.5 displays "off" but sums).
TEST(ReverbSignal, MonoSumsTheInputsIntoBothChannels) {
  const std::vector<float> left(2048, 0.6f);
  const std::vector<float> right(2048, -0.2f);
  for (const float mono : {0.5f, 1.0f}) {
    auto plugin = reverbWith({{kMix, 0.0f}, {kMono, mono}});
    const Stereo out = run(*plugin, left, right);
    // With mix 0 both outputs carry the average of the two inputs plus the offset: 0.3 − 0.1 +
    // 0.00001. The last sample is the one compared.
    EXPECT_FLOAT_EQ(out.left.back(), 0.5f * 0.6f + 0.5f * -0.2f + 0.00001f) << mono;
    EXPECT_FLOAT_EQ(out.right.back(), out.left.back()) << mono;
  }
}

// After a loud passage the tail decays through silence without leaving a
// subnormal value in any line or comb state (they would cost far more than
// signal), and the steady output of the offsets stays small.
TEST(ReverbSignal, SilenceAfterSignalLeavesNoSubnormals) {
  auto plugin = reverbWith({{kSize, 0.3f}, {kDamp, 0.0f}, {kLowCut, 0.3f}, {kMix, 1.0f}});
  std::vector<float> noise(44100);
  uint32_t state = 1;
  for (float& sample : noise) {
    state = state * 1664525u + 1013904223u;
    // Scaled by 2^32, so the noise lies in [-0.5, 0.5).
    sample = static_cast<float>(static_cast<int32_t>(state)) / 4294967296.0f;
  }
  run(*plugin, noise, noise);
  const std::vector<float> silence(44100, 0.0f);
  Stereo out;
  // Thirty seconds of silence are run, and out keeps only the last one for the level check.
  for (int second = 0; second < 30; ++second) out = run(*plugin, silence, silence);
  const ReverbTank& tank = plugin->dsp().tank();
  // storage() covers the values of every line in the tank.
  for (const float value : tank.storage()) ASSERT_NE(std::fpclassify(value), FP_SUBNORMAL);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    for (int c = 0; c < kCombCount; ++c)
      EXPECT_NE(std::fpclassify(tank.combState(channel, c)), FP_SUBNORMAL);
  }
  for (const float sample : out.left) ASSERT_LT(std::abs(sample), 1e-3f);
}

// A full-scale low tone at the largest room with every switch and knob
// swept stays finite and bounded, and a sample-rate change keeps it so.
TEST(ReverbSignal, StaysBoundedUnderWildAutomation) {
  auto plugin =
      reverbWith({{kSize, 1.0f}, {kDamp, 1.0f}, {kEarlyRef, 1.0f}, {kLevel, 1.0f}, {kMix, 1.0f}});
  std::vector<float> tone(256);
  float peak = 0.0f;
  uint32_t state = 7;
  double phase = 0.0;
  for (int block = 0; block < 4000; ++block) {
    state = state * 1664525u + 1013904223u;
    // The parameter comes from the bits above 8 and the value from the bits above 12, in steps of
    // 0.001 from 0 to 1. Level and size stay at their maximum throughout.
    const int parameter = static_cast<int>((state >> 8) % kParameterCount);
    const float value = static_cast<float>((state >> 12) % 1001) / 1000.0f;
    if (parameter != kLevel && parameter != kSize) plugin->setParameter(parameter, value);
    // The rate goes to 192 kHz at blocks 999 and 2999, and back to 44.1 kHz at blocks 1999 and
    // 3999.
    if (block % 1000 == 999) plugin->setSampleRate(block % 2000 == 999 ? 192000.0f : 44100.0f);
    // Programs 0 to 5 are selected at blocks 0, 700, …, 3500.
    if (block % 700 == 0) plugin->setProgram(static_cast<int32_t>(block / 700));
    for (float& sample : tone) {
      sample = static_cast<float>(std::sin(phase));
      // The phase step stays fixed at 37 Hz for 44.1 kHz, whatever the current rate.
      phase += 2.0 * 3.14159265358979 * 37.0 / 44100.0;
    }
    const Stereo out = run(*plugin, tone, tone, 256);
    for (size_t i = 0; i < tone.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << block;
      peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
    }
  }
  EXPECT_LT(peak, 100.0f);
}

TEST(ReverbSignal, PreDelayInSamplesAtTheRate) {
  // Full pre-delay is 150 ms, so 6615 samples at 44.1 kHz and 28800 at 192 kHz.
  EXPECT_FLOAT_EQ(reverbWith({{kPreDelay, 1.0f}})->dsp().smoothedPreDelay(), 6615.0f);
  EXPECT_FLOAT_EQ(reverbWith({{kPreDelay, 1.0f}}, 192000.0f)->dsp().smoothedPreDelay(), 28800.0f);
}

TEST(ReverbParameters, DisplayTexts) {
  struct {
    int index;
    float value;
    const char* text;
  } const cases[] = {
      {kPreDelay, 0.0f, "0ms"}, {kPreDelay, 0.5f, "75ms"},    {kPreDelay, 1.0f, "150ms"},
      {kSize, 0.0f, "1.0m2"},   {kSize, 1.0f, "500.0m2"},     {kSize, 0.5f, "22.4m2"},
      {kDamp, 0.401f, "0.40"},  {kLowCut, 0.0f, "10Hz"},      {kLowCut, 1.0f, "20000Hz"},
      {kLowCut, 0.5f, "447Hz"}, {kEarlyRef, 0.9884f, "0.99"}, {kMix, 0.0f, "-1.00"},
      {kMix, 1.0f, "1.00"},     {kLevel, 0.0f, "-15.0dB"},    {kLevel, 1.0f, "15.0dB"},
      {kMono, 1.0f, "on"},      {kMono, 0.5f, "off"},         {kMono, 0.0f, "off"},
  };
  auto plugin = reverbWith({});
  for (const auto& c : cases) {
    plugin->setParameter(c.index, c.value);
    char text[vst::kTextBufferSize] = {};
    plugin->getParameterDisplay(c.index, text);
    EXPECT_STREQ(text, c.text) << c.index << " at " << c.value;
  }
  // Index 8 lies past the parameter table: the name buffer keeps its "x" and the value reads 0.
  char name[vst::kTextBufferSize] = "x";
  plugin->getParameterName(8, name);
  EXPECT_STREQ(name, "x");  // outside the table: untouched
  EXPECT_EQ(plugin->getParameter(8), 0.0f);
}

TEST(ReverbFactoryBank, HoldsTheFortyEightPrograms) {
  auto plugin = reverbWith({});
  const char* const names[] = {"-- SEND MODE --", "Plate", "Hall",   "GrandHall",  "EmptyHall",
                               "Delayed",         "Early", "LowCut", "LowDelayed", "Short"};
  for (int p = 0; p < 48; ++p) {
    char name[vst::kTextBufferSize] = {};
    ASSERT_TRUE(plugin->getProgramNameIndexed(0, p, name));
    // Programs 1 to 9 repeat from 25 to 33 (for example, 27 is GrandHall); 24 is the insert header
    // and the rest are "-".
    const std::string expected = p < 10               ? names[p]
                                 : p == 24            ? "-- INSERT MODE --"
                                 : (p > 24 && p < 34) ? names[p - 24]
                                                      : "-";
    EXPECT_EQ(name, expected) << p;
  }
  // Spot values from the bank, compared exactly as stored floats.
  EXPECT_EQ(plugin->program(4).values[kLowCut], 0.6042f);
  EXPECT_EQ(plugin->program(6).values[kEarlyRef], 0.9884f);
  EXPECT_EQ(plugin->program(13).values[kMix], 0.9992f);
  EXPECT_EQ(plugin->program(27).values[kMix], 0.5002f);
  EXPECT_EQ(plugin->program(28).values[kSize], 0.9426f);
  EXPECT_EQ(plugin->program(32).values[kPreDelay], 0.4644f);
  EXPECT_EQ(plugin->program(33).values[kMix], 0.5f);
  EXPECT_EQ(plugin->liveValues()[kMix], 0.9983f);  // program 0 in force
}

TEST(ReverbChunks, RoundTripThroughAFreshInstance) {
  auto plugin = reverbWith({{kPreDelay, 0.25f}, {kSize, 0.7f}, {kMono, 1.0f}});
  plugin->setProgramName("Mine");
  void* data = nullptr;
  ASSERT_EQ(plugin->getChunk(&data, true), 32);
  // Each chunk is copied into a vector before the next getChunk call reassigns data.
  const std::vector<uint8_t> preset(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 32);
  ASSERT_EQ(plugin->getChunk(&data, false), 2688);
  const std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 2688);

  auto other = reverbWith({});
  ASSERT_EQ(other->setChunk(const_cast<uint8_t*>(bank.data()), 2688, false), 1);
  char name[vst::kTextBufferSize] = {};
  other->getProgramNameIndexed(0, 0, name);
  EXPECT_STREQ(name, "Mine");
  // Loading a bank renames the programs but leaves the live values of the fresh instance as they
  // were.
  EXPECT_EQ(other->liveValues()[kSize], 0.0f);  // the bank leaves the live values
  ASSERT_EQ(other->setChunk(const_cast<uint8_t*>(preset.data()), 32, true), 1);
  for (int i = 0; i < kParameterCount; ++i)
    EXPECT_EQ(other->getParameter(i), plugin->getParameter(i)) << i;
  // A preset chunk one byte short of 32 is refused with 0.
  EXPECT_EQ(other->setChunk(const_cast<uint8_t*>(preset.data()), 31, true), 0);
}

}  // namespace
