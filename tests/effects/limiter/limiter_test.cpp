// VemoLimiter: the ceiling holds for every block size, program and signal;
// the lookahead is the reported delay; transparent below full scale; the
// envelope's release and floor; inert parameters; host texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/limiter/limiter_dsp.h"
#include "effects/limiter/limiter_identity.h"
#include "platform/vst/text_copy.h"

namespace {

using namespace vemo::effects;
using namespace vemo::effects::limiter;

using LimiterPlugin = EffectPlugin<LimiterDsp>;

intptr_t fakeHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst::audioMasterVersion ? 2400 : 0;
}

std::unique_ptr<LimiterPlugin> limiterWith(std::initializer_list<std::pair<int, float>> values,
                                           float rate = 44100.0f) {
  auto plugin = std::make_unique<LimiterPlugin>(fakeHost, kLimiterIdentity, nullptr);
  plugin->setSampleRate(rate);
  for (const auto& [index, value] : values) plugin->setParameter(index, value);
  return plugin;
}

void run(LimiterPlugin& plugin, const std::vector<float>& left, const std::vector<float>& right,
         std::vector<float>& outL, std::vector<float>& outR, int block) {
  outL.assign(left.size(), 0.0f);
  outR.assign(left.size(), 0.0f);
  for (size_t start = 0; start < left.size(); start += block) {
    const auto frames = static_cast<int32_t>(std::min<size_t>(block, left.size() - start));
    float* inputs[2] = {const_cast<float*>(left.data() + start),
                        const_cast<float*>(right.data() + start)};
    float* outputs[2] = {outL.data() + start, outR.data() + start};
    plugin.processReplacing(inputs, outputs, frames);
  }
}

std::vector<float> runMono(LimiterPlugin& plugin, const std::vector<float>& input,
                           int block = 256) {
  std::vector<float> outL, outR;
  run(plugin, input, input, outL, outR, block);
  return outL;
}

// Loud noise with jumps in level, single-sample spikes and sine bursts
// that start at full height.
std::vector<float> hostileSignal(size_t length, uint32_t seed, float loudness) {
  std::vector<float> s(length);
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    const size_t section = (i / 3000) % 4;
    if (section == 0) {
      s[i] = loudness * noise * ((i / 50) % 3 == 0 ? 1.0f : 0.05f);
    } else if (section == 1) {
      s[i] = (i % 997 == 0) ? loudness * 4.0f : 0.01f * noise;  // spikes after near silence
    } else if (section == 2) {
      s[i] = ((i / 400) % 2 == 0)
                 ? loudness * static_cast<float>(std::cos(0.3 * static_cast<double>(i)))
                 : 0.0f;
    } else {
      s[i] = loudness * (noise > 0.0f ? 1.0f : -1.0f);  // full-height square noise
    }
  }
  return s;
}

TEST(LimiterCeiling, NoSampleEverPassesTheCeiling) {
  for (int program = 0; program < 16; program += 5) {
    for (float threshold : {0.0f, 0.5f, 1.0f}) {
      for (float release : {0.0f, 0.6916f, 1.0f}) {
        for (int block : {1, 7, 64, 511, 4096}) {
          auto plugin = limiterWith({});
          plugin->setProgram(program);
          plugin->setParameter(kThreshold, threshold);
          plugin->setParameter(kRelease, release);
          std::vector<float> outL, outR;
          run(*plugin, hostileSignal(24000, 1, 8.0f), hostileSignal(24000, 2, 3.0f), outL, outR,
              block);
          float peak = 0.0f;
          for (size_t i = 0; i < outL.size(); ++i)
            peak = std::max({peak, std::fabs(outL[i]), std::fabs(outR[i])});
          ASSERT_LE(peak, kCeiling) << "program " << program << " threshold " << threshold
                                    << " release " << release << " block " << block;
        }
      }
    }
  }
}

// The spike of 4.0 after silence: the envelope is only at 2 when the spike
// leaves the delay; it is divided by itself and comes out at the ceiling.
TEST(LimiterCeiling, SingleSpikeComesOutAtTheCeiling) {
  auto plugin = limiterWith({});
  std::vector<float> input(1024, 0.0f);
  input[10] = 4.0f;
  const std::vector<float> out = runMono(*plugin, input);
  EXPECT_FLOAT_EQ(out[10 + 110], kCeiling);
}

TEST(LimiterSignal, BelowFullScaleItIsADelayAndTheTrim) {
  for (float rate : {44100.0f, 96000.0f, 192000.0f, 384000.0f, 1e12f}) {
    auto plugin = limiterWith({{kThreshold, 1.0f}}, rate);
    const int32_t delay = plugin->getAeffect()->initialDelay;
    EXPECT_EQ(delay, static_cast<int32_t>(std::min(rate * 0.0025f, 511.0f))) << rate;
    std::vector<float> input(4096);
    for (size_t i = 0; i < input.size(); ++i)
      input[i] = 0.9f * static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    const std::vector<float> out = runMono(*plugin, input, 100);
    for (size_t i = static_cast<size_t>(delay); i < out.size(); ++i) {
      ASSERT_FLOAT_EQ(out[i], input[i - static_cast<size_t>(delay)] * 0.99f) << rate << " at " << i;
    }
  }
}

// After a loud stretch the envelope falls by 40 dB in 20 * 100^v ms, and in
// silence it ends at exactly 0 instead of decaying through denormals.
TEST(LimiterEnvelope, ReleasesAtTheKnobsTimeAndStopsAtZero) {
  const float rate = 48000.0f;
  for (float release : {0.0f, 0.5f}) {
    auto plugin = limiterWith({{kRelease, release}}, rate);
    runMono(*plugin, std::vector<float>(2000, 2.0f));
    const float before = plugin->dsp().envelope()[0];
    const auto samples = static_cast<size_t>(20.0 * std::pow(100.0, release) * rate / 1000.0);
    runMono(*plugin, std::vector<float>(samples, 0.0f));
    EXPECT_NEAR(plugin->dsp().envelope()[0] / before, 0.01, 0.0005) << release;
    runMono(*plugin, std::vector<float>(40 * samples, 0.0f));
    EXPECT_EQ(plugin->dsp().envelope()[0], 0.0f);
    EXPECT_EQ(plugin->dsp().envelope()[1], 0.0f);
  }
}

TEST(LimiterMeters, FollowTheEnvelopes) {
  auto plugin = limiterWith({});
  std::vector<float> outL, outR;
  run(*plugin, std::vector<float>(2000, 3.0f), std::vector<float>(2000, 0.5f), outL, outR, 256);
  EXPECT_NEAR(plugin->dsp().meters().left.value(), 3.0f, 1e-3f);
  EXPECT_NEAR(plugin->dsp().meters().right.value(), 0.5f, 1e-3f);
}

// The host shows what the knobs show and use: -20 dB, not -39.9; 483.3 ms,
// not 0.269 s. Indexes 1, 2, 4 and 5 are inert but kept in the records.
TEST(LimiterParameters, TextsInertIndexesAndPrograms) {
  auto plugin = limiterWith({});
  char text[vst::kTextBufferSize] = {};
  plugin->setParameter(kThreshold, 0.0f);
  runMono(*plugin, std::vector<float>(16, 0.0f));  // the render takes up the change
  plugin->getParameterDisplay(kThreshold, text);
  EXPECT_STREQ(text, "-20.0dB");
  EXPECT_FLOAT_EQ(plugin->dsp().preGain(), 10.0f);
  plugin->setParameter(kRelease, 0.6916f);
  plugin->getParameterDisplay(kRelease, text);
  EXPECT_STREQ(text, "483.3ms");

  plugin->setProgram(0);
  EXPECT_EQ(plugin->getParameter(kUnused2), 0.0f);
  plugin->setParameter(kUnused2, 0.7f);
  plugin->getParameterName(kUnused2, text);
  EXPECT_STREQ(text, "");
  void* data = nullptr;
  ASSERT_EQ(plugin->getChunk(&data, true), 24);
  const auto* values = static_cast<const float*>(data);
  EXPECT_FLOAT_EQ(values[kUnused1], 0.5047f);  // the record's value, untouched
  EXPECT_FLOAT_EQ(values[kUnused2], 0.0f);
  EXPECT_FLOAT_EQ(values[kUnused4], 0.9371f);
  ASSERT_EQ(plugin->getChunk(&data, false), 768);
  plugin->getProgramNameIndexed(0, 0, text);
  EXPECT_STREQ(text, "Master");

  // MIDI is not taken: a program change does nothing.
  vst::VstMidiEvent change{};
  change.type = vst::kVstMidiType;
  change.byteSize = sizeof change;
  change.midiData[0] = static_cast<char>(0xC0);
  change.midiData[1] = 3;
  vst::VstEvents events{};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<vst::VstEvent*>(&change);
  EXPECT_EQ(plugin->processEvents(&events), 1);
  runMono(*plugin, std::vector<float>(64, 0.0f));
  EXPECT_EQ(plugin->getProgram(), 0);
}

// Wild automation: random Threshold and Release every block (ends
// included), program changes, rate changes and odd block sizes over loud
// noise: finite, and never past the ceiling.
TEST(LimiterCeiling, AnyAutomationKeepsTheCeiling) {
  auto plugin = limiterWith({});
  uint32_t seed = 5;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  const float rates[] = {22050.0f, 44100.0f, 192000.0f};
  std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
  for (int round = 0; round < 3000; ++round) {
    const float pick = next();
    if (pick < 0.02f) plugin->setProgram(static_cast<int32_t>(next() * 16.0f));
    if (pick > 0.995f) plugin->setSampleRate(rates[static_cast<int>(next() * 3.0f) % 3]);
    const float v = next();
    plugin->setParameter(next() < 0.5f ? kThreshold : kRelease,
                         v < 0.1f ? 0.0f : (v > 0.9f ? 1.0f : v));
    const auto frames = static_cast<int32_t>(1 + next() * 700.0f);
    for (int32_t i = 0; i < frames; ++i) {
      inL[i] = 4.0f * (next() - 0.5f);
      inR[i] = next() < 0.01f ? 30.0f : 0.5f;
    }
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    plugin->processReplacing(inputs, outputs, frames);
    for (int32_t i = 0; i < frames; ++i) {
      ASSERT_TRUE(std::fabs(outL[i]) <= kCeiling && std::fabs(outR[i]) <= kCeiling) << round;
    }
  }
}

}  // namespace
