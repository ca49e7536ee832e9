// VemoDelay: the time laws (free, synced per step and tempo, the tempo
// fallback and tempo changes), the interpolated read, ping-pong, the mono
// sum, the mix edges, feedback 1 at 192 kHz, the parameter texts, the
// factory bank and the chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/delay/delay_dsp.h"
#include "effects/delay/delay_identity.h"
#include "effects/delay/delay_time.h"
#include "effects/frame/effect_plugin.h"

namespace {

using namespace vemo::effects;
using namespace vemo::effects::delay;

using DelayPlugin = EffectPlugin<DelayDsp>;

// The host: its version and the time information in gTime (none when
// gAnswersTime is false).
vst::VstTimeInfo gTime{};
bool gAnswersTime = false;

intptr_t timeHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == vst::audioMasterVersion) return 2400;
  if (opcode == vst::audioMasterGetTime)
    return gAnswersTime ? reinterpret_cast<intptr_t>(&gTime) : 0;
  return 0;
}

class DelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTime = {};
    gAnswersTime = false;
  }
};

std::unique_ptr<DelayPlugin> delayWith(std::initializer_list<std::pair<int, float>> values,
                                       float rate = 44100.0f) {
  auto plugin = std::make_unique<DelayPlugin>(timeHost, kDelayIdentity, nullptr);
  plugin->setSampleRate(rate);
  for (const auto& [index, value] : values) plugin->setParameter(index, value);
  plugin->setProgram(plugin->getProgram());  // in force at once
  // The render performs the jump before its first sample.
  float silence[2] = {0.0f, 0.0f};
  float out[2][1];
  float* inputs[2] = {silence, silence + 1};
  float* outputs[2] = {out[0], out[1]};
  plugin->processReplacing(inputs, outputs, 1);
  return plugin;
}

struct Stereo {
  std::vector<float> left;
  std::vector<float> right;
};

Stereo run(DelayPlugin& plugin, const std::vector<float>& left, const std::vector<float>& right,
           int32_t block = 512) {
  Stereo out{std::vector<float>(left.size()), std::vector<float>(left.size())};
  for (size_t start = 0; start < left.size(); start += static_cast<size_t>(block)) {
    const auto frames =
        static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), left.size() - start));
    float* inputs[2] = {const_cast<float*>(left.data() + start),
                        const_cast<float*>(right.data() + start)};
    float* outputs[2] = {out.left.data() + start, out.right.data() + start};
    plugin.processReplacing(inputs, outputs, frames);
  }
  return out;
}

Stereo runSilence(DelayPlugin& plugin, size_t length) {
  const std::vector<float> silence(length, 0.0f);
  return run(plugin, silence, silence);
}

TEST_F(DelayTest, SyncedTimePerStepAndTempo) {
  struct {
    float step;
    double tempo;
    double rate;
  } const cases[] = {
      {0.0f, 120.0, 44100.0},    {1.0f, 60.0, 44100.0},  {0.5f, 97.3, 48000.0},
      {0.3122f, 140.0, 96000.0}, {1.0f, 120.5, 44100.0}, {0.07f, 174.0, 192000.0},
      {1.0f, 20.2, 44100.0},
  };
  for (const auto& c : cases) {
    const double sixteenths = 1.0 + std::floor(15.0 * c.step);
    EXPECT_EQ(syncedDelay(c.step, c.tempo, c.rate),
              std::trunc(sixteenths * 15.0 / c.tempo * c.rate))
        << c.step << " at " << c.tempo << " BPM, " << c.rate;
  }
  EXPECT_EQ(syncedDelay(1.0f, 60.0, 44100.0), 4 * 44100.0);  // 16 sixteenths of 0.25 s
  EXPECT_EQ(syncedDelay(1.0f, 20.0, 44100.0), 524287.0);     // held to the longest delay
  EXPECT_EQ(syncedDelay(1.0f, 20.0, 192000.0), std::floor(524287.0 * 192000.0 / 44100.0));
  EXPECT_DOUBLE_EQ(freeDelay(0.0f, 44100.0), 2205.0);
  EXPECT_DOUBLE_EQ(freeDelay(1.0f, 192000.0), 480000.0);
  EXPECT_DOUBLE_EQ(freeDelay(1.5f, 44100.0), freeDelay(1.0f, 44100.0));
}

TEST_F(DelayTest, TempoFromTheHostOrOneHundredAndTwenty) {
  vst::VstTimeInfo info{};
  EXPECT_EQ(hostTempo(nullptr), 120.0);
  info.tempo = 90.0;
  EXPECT_EQ(hostTempo(&info), 120.0);  // tempo flag missing
  info.flags = vst::kVstTempoValid;
  EXPECT_EQ(hostTempo(&info), 90.0);
  info.tempo = 133.7;
  EXPECT_EQ(hostTempo(&info), 133.7);  // unrounded
  for (const double odd : {0.0, 0.5, -10.0, std::nan("")}) {
    info.tempo = odd;
    EXPECT_EQ(hostTempo(&info), 120.0) << odd;
  }
}

// The synced time follows the host's tempo from the next block, with or
// without a transport change, and never divides by a tempo below 1 BPM.
TEST_F(DelayTest, SyncedTargetFollowsTempoChanges) {
  gAnswersTime = true;
  gTime.flags = vst::kVstTempoValid;
  gTime.tempo = 120.0;
  auto plugin = delayWith({{kStepSwitch, 1.0f}, {kStep, 0.2f}});  // 4 sixteenths
  runSilence(*plugin, 64);
  EXPECT_EQ(plugin->dsp().delayTarget(), std::trunc(4 * 15.0 / 120.0 * 44100.0));
  const double tempos[] = {90.0, 87.25, 0.4, 200.0};
  for (const double tempo : tempos) {
    gTime.tempo = tempo;
    runSilence(*plugin, 64);
    const double used = tempo >= 1.0 ? tempo : 120.0;
    EXPECT_EQ(plugin->dsp().delayTarget(), std::trunc(4 * 15.0 / used * 44100.0)) << tempo;
  }
  gAnswersTime = false;  // no time information at all
  runSilence(*plugin, 64);
  EXPECT_EQ(plugin->dsp().tempo(), 120.0);
}

// The current delay glides to its target in double precision: on the
// longest line it arrives (a float glide would stall samples short).
TEST_F(DelayTest, GlideReachesTheLongestDelay) {
  gAnswersTime = true;
  gTime.flags = vst::kVstTempoValid;
  gTime.tempo = 20.0;
  auto plugin = delayWith({{kStepSwitch, 1.0f}, {kStep, 1.0f}});
  runSilence(*plugin, 40000);
  EXPECT_EQ(plugin->dsp().delayTarget(), 524287.0);
  EXPECT_NEAR(plugin->dsp().currentDelay(), 524287.0, 1e-6);
}

// A line holding 0, 1, 0, 1, ... read at a fraction far into a long line
// gives the fraction itself: the position does not move in coarse steps.
TEST_F(DelayTest, InterpolatedReadKeepsTheFractionOnALongLine) {
  StereoDelayLine line;
  line.resize(524288);
  for (int32_t i = 0; i < 524288; ++i) {
    const float v = static_cast<float>(i % 2);
    line.write(StereoLanes{v, 1.0f - v, 0.0f, 0.0f});
  }
  // The next write goes to index 0; whole w back is index 524288 - w.
  for (const double fraction : {0.0, 0.3, 0.001, 0.99}) {
    const StereoLanes y = line.read(500001, fraction);  // between index 24287 (1) and 24286 (0)
    EXPECT_NEAR(y[0], 1.0 - fraction, 1e-6) << fraction;
    EXPECT_NEAR(y[1], fraction, 1e-6) << fraction;
  }
  // The last index interpolates toward index 0.
  const StereoLanes wrap = line.read(0, 0.5);
  EXPECT_NEAR(wrap[0], 0.5f, 1e-6f);  // between index 524287 (1) and index 0 (0)
}

// Settles the current delay on its target with silence, then sends an
// impulse into the left input; returns the response.
Stereo impulseResponse(DelayPlugin& plugin, size_t length) {
  runSilence(plugin, 30000);
  std::vector<float> left(length, 0.0f);
  left[0] = 1.0f;
  const std::vector<float> right(length, 0.0f);
  return run(plugin, left, right);
}

TEST_F(DelayTest, PingPongAlternatesTheEchoesAndSwapsTheDrySides) {
  auto plugin =
      delayWith({{kStepSwitch, 1.0f}, {kPingPong, 1.0f}, {kFeedback, 0.5f}, {kMix, 0.5f}});
  const auto d = static_cast<size_t>(std::trunc(15.0 / 120.0 * 44100.0));
  const Stereo out = impulseResponse(*plugin, 3 * d + 10);
  // Dry: the input sum on the right only. Echoes: left, right, left, halving.
  EXPECT_NEAR(out.right[0], 1.0f, 1e-4f);
  EXPECT_NEAR(out.left[0], 0.0f, 1e-4f);
  const float expected[3][2] = {{1.0f, 0.0f}, {0.0f, 0.5f}, {0.25f, 0.0f}};
  for (size_t echo = 1; echo <= 3; ++echo) {
    EXPECT_NEAR(out.left[echo * d], expected[echo - 1][0], 1e-3f) << echo;
    EXPECT_NEAR(out.right[echo * d], expected[echo - 1][1], 1e-3f) << echo;
  }
}

TEST_F(DelayTest, MonoFeedsBothLinesTheSumOfTheInputs) {
  auto plugin = delayWith({{kStepSwitch, 1.0f}, {kMono, 1.0f}, {kMix, 1.0f}});
  const auto d = static_cast<size_t>(std::trunc(15.0 / 120.0 * 44100.0));
  const Stereo out = impulseResponse(*plugin, d + 10);
  EXPECT_NEAR(out.left[d], 1.0f, 1e-3f);
  EXPECT_NEAR(out.right[d], 1.0f, 1e-3f);
  EXPECT_NEAR(out.left[0], 0.0f, 1e-4f);  // Mix 1: no dry signal
}

TEST_F(DelayTest, MixAndPanEdges) {
  struct {
    float mix;
    float pan;
    float dry;
    float wet;
    float left;
    float right;
  } const cases[] = {
      {0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f},     {1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f},
      {0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f},     {0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
      {0.75f, 0.25f, 0.25f, 1.0f, 1.0f, 0.25f},
  };
  for (const auto& c : cases) {
    auto plugin = delayWith({{kMix, c.mix}, {kPan, c.pan}});
    EXPECT_NEAR(plugin->dsp().dryGain(), c.dry, 1e-6f);
    EXPECT_NEAR(plugin->dsp().wetGain(), c.wet, 1e-6f);
    EXPECT_NEAR(plugin->dsp().leftGain(), c.left, 1e-6f);
    EXPECT_NEAR(plugin->dsp().rightGain(), c.right, 1e-6f);
  }
  // Mix 0: the input and its offset at the output level.
  auto plugin = delayWith({{kMix, 0.0f}, {kLevel, 0.8f}, {kFeedback, 0.9f}});
  const Stereo out = run(*plugin, std::vector<float>(1024, 0.3f), std::vector<float>(1024, -0.1f));
  const float gain = std::pow(32.0f, 0.8f) * 0.17677669f;
  EXPECT_FLOAT_EQ(out.left.back(), gain * (0.3f + 0.00001f));
  EXPECT_FLOAT_EQ(out.right.back(), gain * (-0.1f + 0.00001f));
  EXPECT_EQ(delayWith({{kFeedback, 0.0f}})->dsp().feedback(), 0.0001f);
}

// Feedback 1 with loud input (and a stray NaN) at 192 kHz: the lines are
// held to +/-10, the output stays finite and bounded, the longest synced
// time fits the line.
TEST_F(DelayTest, FeedbackOneAt192kHzStaysFinite) {
  for (const float pingPong : {0.0f, 1.0f}) {
    auto plugin = delayWith({{kFeedback, 1.0f},
                             {kPingPong, pingPong},
                             {kMono, 1.0f},
                             {kFilter, 1.0f},
                             {kLowCut, 0.3f},
                             {kHiCut, 0.9f},
                             {kLevel, 1.0f},
                             {kMix, 0.5f}},
                            192000.0f);
    std::vector<float> loud(192000);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 300) % 2 == 0 ? 0.9f : -0.9f;
    loud[5000] = std::nanf("");
    float peak = 0.0f;
    for (int second = 0; second < 4; ++second) {
      const Stereo out = run(*plugin, loud, loud);
      for (size_t i = 0; i < loud.size(); ++i) {
        if (i == 5000) continue;  // the NaN's own dry sample
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]))
            << second << ", " << i;
        peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
      }
    }
    EXPECT_LE(peak, std::sqrt(32.0f) * 12.0f);  // level gain times (a held echo + the mono sum)
    EXPECT_GT(peak, 10.0f);                     // the echoes did build up
  }
  gAnswersTime = true;
  gTime.flags = vst::kVstTempoValid;
  gTime.tempo = 20.0;
  auto slow = delayWith({{kStepSwitch, 1.0f}, {kStep, 1.0f}}, 192000.0f);
  runSilence(*slow, 64);
  EXPECT_EQ(slow->dsp().delayTarget(), std::floor(524287.0 * 192000.0 / 44100.0));
  EXPECT_GT(slow->dsp().line().size(), slow->dsp().delayTarget());
}

// Random parameter values, program switches and rate changes (44.1 and
// 192 kHz) with a 0.5 noise input and a tempo that wanders (below 1 BPM
// at times): every output finite and bounded.
TEST_F(DelayTest, StaysBoundedUnderWildAutomation) {
  gAnswersTime = true;
  gTime.flags = vst::kVstTempoValid;
  auto plugin = delayWith({});
  std::vector<float> noise(256);
  uint32_t state = 11;
  float peak = 0.0f;
  for (int block = 0; block < 3000; ++block) {
    for (float& sample : noise) {
      state = state * 1664525u + 1013904223u;
      sample = 0.5f * static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
    }
    state = state * 1664525u + 1013904223u;
    const auto parameter = static_cast<int>((state >> 8) % kParameterCount);
    plugin->setParameter(parameter, static_cast<float>((state >> 12) % 1001) / 1000.0f);
    gTime.tempo = static_cast<double>((state >> 20) % 300) * 0.7;
    if (block % 500 == 499) plugin->setSampleRate(block % 1000 == 499 ? 192000.0f : 44100.0f);
    if (block % 400 == 0) plugin->setProgram(static_cast<int32_t>(block / 400) * 5);
    const Stereo out = run(*plugin, noise, noise, 256);
    for (size_t i = 0; i < noise.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << block;
      peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
    }
  }
  EXPECT_LT(peak, 100.0f);
}

TEST_F(DelayTest, HeldKeepsFiniteValuesWithinTen) {
  const StereoLanes in = {std::nanf(""), 1e30f, -3.5f, -INFINITY};
  const StereoLanes out = DelayDsp::held(in);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 10.0f);
  EXPECT_EQ(out[2], -3.5f);
  EXPECT_EQ(out[3], 0.0f);
}

TEST_F(DelayTest, DisplayTexts) {
  struct {
    int index;
    float value;
    const char* text;
  } const cases[] = {
      {kTime, 0.0f, "0.050\""},  {kTime, 1.0f, "2.500\""},   {kTime, 0.5352f, "0.406\""},
      {kStep, 0.0f, "1"},        {kStep, 1.0f, "16"},        {kStep, 0.3122f, "5"},
      {kStepSwitch, 1.0f, "on"}, {kStepSwitch, 0.5f, "off"}, {kFeedback, 0.6172f, "0.62"},
      {kPingPong, 1.0f, "on"},   {kFilter, 0.0f, "off"},     {kLowCut, 0.0f, "10Hz"},
      {kHiCut, 1.0f, "20000Hz"}, {kHiCut, 0.3207f, "114Hz"}, {kMix, 0.0f, "-1.00"},
      {kPan, 0.75f, "0.50"},     {kMono, 1.0f, "on"},        {kLevel, 0.3557f, "-4.3dB"},
  };
  auto plugin = delayWith({});
  for (const auto& c : cases) {
    plugin->setParameter(c.index, c.value);
    char text[vst::kTextBufferSize] = {};
    plugin->getParameterDisplay(c.index, text);
    EXPECT_STREQ(text, c.text) << c.index << " at " << c.value;
  }
  char name[vst::kTextBufferSize] = {};
  plugin->getParameterName(2, name);
  EXPECT_STREQ(name, "Step");
}

TEST_F(DelayTest, FactoryBankHoldsTheFortyEightPrograms) {
  auto plugin = delayWith({});
  const char* const names[] = {
      "-- SEND MODE --", "Short",          "Short HI Cut", "Short Ping-Pong",  "Long Feedback",
      "Long LOW Cut",    "Long Ping-Pong", "Step HI Cut",  "Synchro One Step", "Revox"};
  for (int p = 0; p < 48; ++p) {
    char name[vst::kTextBufferSize] = {};
    ASSERT_TRUE(plugin->getProgramNameIndexed(0, p, name));
    const std::string expected = p < 10               ? names[p]
                                 : p == 24            ? "-- INSERT MODE --"
                                 : (p > 24 && p < 34) ? names[p - 24]
                                                      : "-";
    EXPECT_EQ(name, expected) << p;
  }
  const float long_low_cut[] = {0.2314f, 0, 1, 0.7810f, 0, 1, 0, 0.3207f, 1, 0.5f, 0, 0.6366f};
  for (int i = 0; i < kParameterCount; ++i) {
    EXPECT_EQ(plugin->program(5).values[i], long_low_cut[i]) << i;
    EXPECT_EQ(plugin->program(29).values[i], i == kMix ? 0.5f : long_low_cut[i]) << i;
  }
  EXPECT_EQ(plugin->program(14).values[kMix], 0.9987f);
  EXPECT_EQ(plugin->program(16).values[kMix], 0.5f);
  EXPECT_EQ(plugin->program(40).values[kHiCut], 1.0f);
}

TEST_F(DelayTest, ChunksRoundTripThroughAFreshInstance) {
  auto plugin = delayWith({{kTime, 0.4f}, {kStepSwitch, 1.0f}, {kPan, 0.2f}});
  void* data = nullptr;
  ASSERT_EQ(plugin->getChunk(&data, true), 48);
  const std::vector<uint8_t> preset(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 48);
  ASSERT_EQ(plugin->getChunk(&data, false), 3456);
  const std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 3456);
  auto other = delayWith({});
  ASSERT_EQ(other->setChunk(const_cast<uint8_t*>(bank.data()), 3456, false), 1);
  EXPECT_EQ(other->program(0).values[kPan], 0.2f);
  ASSERT_EQ(other->setChunk(const_cast<uint8_t*>(preset.data()), 48, true), 1);
  for (int i = 0; i < kParameterCount; ++i)
    EXPECT_EQ(other->getParameter(i), plugin->getParameter(i)) << i;
  EXPECT_EQ(other->setChunk(const_cast<uint8_t*>(preset.data()), 47, true), 0);
}

}  // namespace
