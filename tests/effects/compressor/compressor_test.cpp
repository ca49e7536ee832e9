// VemoCompressor: the static curve and time constants measured on the
// signal, the lookahead's latency as the host sees it, the versioned and
// older chunks, and the faults the signal path must not have (DC from the
// detector's offset, a NaN detector, a jumping knee, a short ring).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "common/byte_writer.h"
#include "effects/compressor/compressor_dsp.h"
#include "effects/compressor/compressor_identity.h"
#include "platform/vst/text_copy.h"

namespace {

using namespace vemo::effects;
using namespace vemo::effects::compressor;

using CompressorPlugin = EffectPlugin<CompressorDsp>;

int ioChangedCalls = 0;

intptr_t countingHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == vst::audioMasterIOChanged) ++ioChangedCalls;
  return opcode == vst::audioMasterVersion ? 2400 : 0;
}

std::unique_ptr<CompressorPlugin> compressorWith(
    std::initializer_list<std::pair<int, float>> values, float rate = 44100.0f) {
  auto plugin = std::make_unique<CompressorPlugin>(countingHost, kCompressorIdentity, nullptr);
  plugin->setSampleRate(rate);
  for (const auto& [index, value] : values) plugin->setParameter(index, value);
  plugin->setProgram(plugin->getProgram());  // in force at once
  return plugin;
}

// Both channels the same signal; answers the left output.
std::vector<float> run(CompressorPlugin& plugin, const std::vector<float>& input, int block = 256) {
  std::vector<float> outL(input.size()), outR(input.size());
  for (size_t start = 0; start < input.size(); start += block) {
    const auto frames = static_cast<int32_t>(std::min<size_t>(block, input.size() - start));
    float* inputs[2] = {const_cast<float*>(input.data() + start),
                        const_cast<float*>(input.data() + start)};
    float* outputs[2] = {outL.data() + start, outR.data() + start};
    plugin.processReplacing(inputs, outputs, frames);
  }
  return outL;
}

// One period of the sine fills the detector's 40 samples exactly, so its
// RMS (amplitude / sqrt 2) is steady from sample to sample.
std::vector<float> sine(float amplitude, size_t length) {
  std::vector<float> s(length);
  for (size_t i = 0; i < length; ++i) {
    s[i] = amplitude *
           static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 40.0));
  }
  return s;
}

double peakOf(const std::vector<float>& s, size_t from) {
  double peak = 0.0;
  for (size_t i = from; i < s.size(); ++i)
    peak = std::max(peak, std::fabs(static_cast<double>(s[i])));
  return peak;
}

double db6(double ratio) { return 6.0 * std::log2(ratio); }  // the effect's decibel scale

struct CurveCase {
  float threshold, ratio, knee;  // knob values
  double inputLevel;             // RMS level on the effect's scale
};

// Fast attack and release settle the envelope on the RMS; the output's gain
// over the input, less make-up and trim, is the curve's reduction.
TEST(CompressorCurve, SettledSineLevelsFollowThresholdRatioAndKnee) {
  const CurveCase cases[] = {
      {0.5f, 0.5f, 0.0f, -40.0},  // T -30: below the threshold, no reduction
      {0.5f, 0.5f, 0.0f, -20.0},  // hard knee, 10 above
      {0.5f, 1.0f, 0.0f, -20.0},  // oo:1
      {0.5f, 0.25f, 0.0f, -6.0}, {0.5f, 0.5f, 0.5f, -36.0},  // K 12: inside the knee
      {0.5f, 0.5f, 0.5f, -30.0},                             // at the threshold, knee's middle
      {0.5f, 0.5f, 0.5f, -18.0},                             // at T + K, where the laws meet
      {0.5f, 0.5f, 0.5f, -10.0},                             // above the knee
      {0.8f, 0.9f, 1.0f, -12.0},                             // T -12, K 24
  };
  for (const CurveCase& c : cases) {
    auto plugin = compressorWith({{kThreshold, c.threshold},
                                  {kRatio, c.ratio},
                                  {kKnee, c.knee},
                                  {kAttack, 0.0f},
                                  {kRelease, 0.0f},
                                  {kLookahead, 0.0f},
                                  {kLevel, 0.5f}});
    const double amplitude = std::sqrt(2.0) * std::exp2(c.inputLevel / 6.0);
    const std::vector<float> out = run(*plugin, sine(static_cast<float>(amplitude), 44100));
    const CompressorDsp& dsp = plugin->dsp();
    const double measured = db6(peakOf(out, 40000) / amplitude / (dsp.makeup() * kOutputTrim));
    const CurveShape shape =
        curveShape(thresholdFor(c.threshold), ratioFor(c.ratio), kneeFor(c.knee));
    const double expected = -curveReduction(static_cast<float>(c.inputLevel), shape);
    EXPECT_NEAR(measured, expected, 0.02) << "T " << shape.threshold << " R " << shape.ratio
                                          << " K " << shape.knee << " at " << c.inputLevel;
  }
}

TEST(CompressorCurve, KneeLawsMeetAndMakeupCompensatesTheThreshold) {
  for (float ratio : {1.5f, 4.0f, 1000.0f}) {
    const CurveShape s = curveShape(-20.0f, ratio, 6.0f);
    EXPECT_NEAR(curveReduction(-14.0f - 1e-4f, s), (1.0f - 1.0f / ratio) * 6.0f, 1e-3f) << ratio;
    EXPECT_EQ(curveReduction(-26.0f, s), 0.0f);
  }
  EXPECT_EQ(kneeCoefficient(4.0f, 0.0f), 0.0f);                   // hard knee
  EXPECT_FLOAT_EQ(makeupFor(0.5f, thresholdFor(0.0f)), 1024.0f);  // exactly the limit
  EXPECT_FLOAT_EQ(makeupFor(1.0f, thresholdFor(0.0f)), 1024.0f);
  EXPECT_FLOAT_EQ(makeupFor(0.5f, 0.0f), 1.0f);
}

TEST(CompressorCurve, LevelMathMatchesTheLibrary) {
  for (float x = 1e-6f; x < 1e6f; x *= 1.0137f) {
    ASSERT_NEAR(fastLog2(x), std::log2(x), 5e-6f) << x;
  }
  for (float y = -130.0f; y <= 0.0f; y += 0.0173f) {
    const float expected = std::exp2(std::max(y, -126.0f));
    ASSERT_NEAR(fastExp2(y), expected, 4e-7f * expected) << y;
  }
  EXPECT_NEAR(fastExp2(0.0f), 1.0f, 2e-7f);
  EXPECT_GT(fastExp2(std::nanf("")), 0.0f);
}

// The envelope after a step of steady RMS rises as 1 - a^n and, after the
// step ends, falls as r^n: the knobs' time constants in samples.
TEST(CompressorEnvelope, AttackAndReleaseTimeConstants) {
  const float rate = 48000.0f;
  for (float knob : {0.5f, 0.7f}) {
    auto plugin = compressorWith({{kAttack, knob}, {kRelease, knob}}, rate);
    const double attackSamples = 0.5e-3 * std::pow(1000.0, knob) * rate;
    const double releaseSamples = 0.02 * std::pow(500.0, knob) * rate;
    const float level = 0.25f;
    // DC: after the detector's 40 samples the RMS is the level (plus offset).
    std::vector<float> step(40 + static_cast<size_t>(attackSamples), level);
    run(*plugin, step, 64);
    const double rms = level + CompressorDsp::kDetectorOffset;
    // The first 40 samples ramp the RMS; allow for them in the tolerance.
    EXPECT_NEAR(plugin->dsp().envelope() / rms, 1.0 - std::exp(-1.0), 0.03) << "attack " << knob;
    run(*plugin, std::vector<float>(40000, level), 64);  // settle
    run(*plugin, std::vector<float>(40 + static_cast<size_t>(releaseSamples), 0.0f), 64);
    EXPECT_NEAR(plugin->dsp().envelope() / rms, std::exp(-1.0), 0.03) << "release " << knob;
  }
}

// An impulse comes out exactly the reported initial delay later, at any
// rate and lookahead; at 192 kHz the 5 ms lookahead (960 samples) fits.
TEST(CompressorLookahead, ImpulseComesOutAtTheReportedDelay) {
  for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
    for (float lookahead : {0.0f, 0.37f, 1.0f}) {
      auto plugin = compressorWith({{kLookahead, lookahead}, {kThreshold, 1.0f}}, rate);
      const int32_t delay = plugin->getAeffect()->initialDelay;
      EXPECT_EQ(delay, static_cast<int32_t>(lookahead * rate * 0.005f)) << rate << " " << lookahead;
      std::vector<float> impulse(2048, 0.0f);
      impulse[100] = 0.5f;
      const std::vector<float> out = run(*plugin, impulse, 64);
      size_t at = 0;
      for (size_t i = 0; i < out.size(); ++i) {
        if (std::fabs(out[i]) > std::fabs(out[at])) at = i;
      }
      EXPECT_EQ(static_cast<int32_t>(at) - 100, delay) << rate << " " << lookahead;
    }
  }
}

TEST(CompressorLookahead, TellsTheHostWhenTheDelayChanges) {
  auto plugin = compressorWith({});
  ioChangedCalls = 0;
  plugin->setParameter(kLookahead, 0.5f);
  EXPECT_EQ(plugin->getAeffect()->initialDelay, 110);
  EXPECT_EQ(ioChangedCalls, 1);
  plugin->setParameter(kLookahead, 0.5001f);  // the same number of samples
  plugin->setParameter(kAttack, 0.3f);
  EXPECT_EQ(ioChangedCalls, 1);
  plugin->setSampleRate(88200.0f);
  EXPECT_EQ(plugin->getAeffect()->initialDelay, 220);
  EXPECT_EQ(ioChangedCalls, 2);
  plugin->setSampleRate(1e12f);  // absurd, but the ring stays bounded
  EXPECT_EQ(plugin->getAeffect()->initialDelay, kLongestLookahead);
  EXPECT_LE(plugin->dsp().ringLength(), 65536u);
  plugin->setSampleRate(88200.0f);
  ioChangedCalls -= 2;
  plugin->setProgram(4);  // "Attack": lookahead 0.371
  EXPECT_EQ(plugin->getAeffect()->initialDelay, static_cast<int32_t>(0.371f * 88200.0f * 0.005f));
  EXPECT_EQ(ioChangedCalls, 3);

  // A program change by MIDI comes up inside the render: the delay is set
  // there and the host is told at its next call from outside it.
  vst::VstMidiEvent change{};
  change.type = vst::kVstMidiType;
  change.byteSize = sizeof change;
  change.midiData[0] = static_cast<char>(0xC0);
  change.midiData[1] = 1;  // "Hard Limiter"
  vst::VstEvents events{};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<vst::VstEvent*>(&change);
  vst::AEffect* effect = plugin->getAeffect();
  effect->dispatcher(effect, vst::effProcessEvents, 0, 0, &events, 0.0f);
  run(*plugin, std::vector<float>(64, 0.0f));
  EXPECT_EQ(plugin->getProgram(), 1);
  EXPECT_EQ(effect->initialDelay, static_cast<int32_t>(0.2578f * 88200.0f * 0.005f));
  EXPECT_EQ(ioChangedCalls, 3);
  effect->dispatcher(effect, vst::effGetProgram, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(ioChangedCalls, 4);
}

std::vector<uint8_t> chunkOf(CompressorPlugin& plugin, bool isPreset) {
  void* data = nullptr;
  const int32_t size = plugin.getChunk(&data, isPreset);
  const auto* bytes = static_cast<const uint8_t*>(data);
  return {bytes, bytes + size};
}

TEST(CompressorChunks, VersionedFormRoundTrips) {
  auto plugin = compressorWith({{kThreshold, 0.3f}, {kRatio, 0.7f}, {kLevel, 0.9f}});
  const std::vector<uint8_t> program = chunkOf(*plugin, true);
  ASSERT_EQ(program.size(), 32u);
  float version = 0.0f;
  std::memcpy(&version, program.data(), 4);
  EXPECT_EQ(version, 2.0f);
  const std::vector<uint8_t> bank = chunkOf(*plugin, false);
  ASSERT_EQ(bank.size(), 836u);
  EXPECT_EQ(bank[0], 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(bank.data() + 4), "Mix Limiter");

  auto other = compressorWith({});
  EXPECT_EQ(other->setChunk(const_cast<uint8_t*>(program.data()), 32, true), 1);
  EXPECT_FLOAT_EQ(other->getParameter(kThreshold), 0.3f);
  EXPECT_FLOAT_EQ(other->getParameter(kLevel), 0.9f);
  EXPECT_EQ(other->setChunk(const_cast<uint8_t*>(bank.data()), 836, false), 1);
  EXPECT_EQ(chunkOf(*other, false), bank);

  // Another version, or a size of neither form, is refused.
  std::vector<uint8_t> foreign = program;
  const float three = 3.0f;
  std::memcpy(foreign.data(), &three, 4);
  EXPECT_EQ(other->setChunk(foreign.data(), 32, true), 0);
  std::vector<uint8_t> bankV3 = bank;
  bankV3[0] = 3;
  EXPECT_EQ(other->setChunk(bankV3.data(), 836, false), 0);
  EXPECT_EQ(other->setChunk(foreign.data(), 30, true), 0);
  EXPECT_EQ(other->setChunk(bankV3.data(), 835, false), 0);
}

// The older form: no version, Level a make-up of 50 v dB on top of the
// threshold compensation, converted with the record's own Threshold.
TEST(CompressorChunks, UnversionedFormConvertsLevel) {
  struct Case {
    float threshold, oldLevel, level;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.5f},                             // 0 dB make-up at T 0
      {0.5f, 0.3f, (15.0f - 30.0f + 15.0f) / 30.0f},  // 15 - 30 + 15 = 0 dB
      {0.5f, 0.9f, (45.0f - 30.0f + 15.0f) / 30.0f},  // 30 dB: held at 1
      {0.0f, 0.2f, 0.0f},                             // 10 - 60 + 15 < -15: held at 0
  };
  auto plugin = compressorWith({});
  for (const Case& c : cases) {
    std::vector<uint8_t> chunk;
    vemo::ByteWriter writer(chunk);
    const float values[7] = {c.threshold, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, c.oldLevel};
    for (float v : values) writer.writeF32LE(v);
    ASSERT_EQ(plugin->setChunk(chunk.data(), 28, true), 1);
    EXPECT_NEAR(plugin->getParameter(kLevel), std::min(std::max(c.level, 0.0f), 1.0f), 1e-6f)
        << c.oldLevel;
    EXPECT_FLOAT_EQ(plugin->getParameter(kKnee), 0.5f);
  }
  // A bank of 16 old records: each converted with its own threshold.
  std::vector<uint8_t> bank;
  vemo::ByteWriter writer(bank);
  for (int p = 0; p < 16; ++p) {
    writer.writeText("old " + std::to_string(p), 24);
    const float values[7] = {0.5f, 0, 0, 0, 0, 0, 0.3f + 0.01f * static_cast<float>(p)};
    for (float v : values) writer.writeF32LE(v);
  }
  ASSERT_EQ(plugin->setChunk(bank.data(), 832, false), 1);
  plugin->setProgram(4);
  EXPECT_NEAR(plugin->getParameter(kLevel), (50.0f * 0.34f - 15.0f) / 30.0f, 1e-6f);
  char name[vst::kTextBufferSize] = {};
  plugin->getProgramName(name);
  EXPECT_STREQ(name, "old 4");
}

TEST(CompressorPrograms, FactoryBankAndTexts) {
  auto plugin = compressorWith({});
  char text[vst::kTextBufferSize] = {};
  plugin->getProgramNameIndexed(0, 3, text);
  EXPECT_STREQ(text, "Hard Compression");
  plugin->setProgram(3);
  EXPECT_FLOAT_EQ(plugin->getParameter(kRatio), 0.9996f);
  const struct {
    int index;
    float value;
    const char* text;
  } texts[] = {
      {kRatio, 0.99f, "oo:1"},     {kRatio, 0.5f, "7.2:1"},   {kThreshold, 0.25f, "-45.0dB"},
      {kLookahead, 1.0f, "5.0ms"}, {kAttack, 0.0f, "0.5ms"},  {kRelease, 1.0f, "10.00s"},
      {kKnee, 0.5f, "12.0dB"},     {kLevel, 0.0f, "-15.0dB"},
  };
  for (const auto& t : texts) {
    plugin->setParameter(t.index, t.value);
    plugin->getParameterDisplay(t.index, text);
    EXPECT_STREQ(text, t.text) << t.index;
  }
}

// Silence at the largest make-up (2^10) stays silence: the detector's
// offset never reaches the output.
TEST(CompressorFaults, SilenceStaysSilentAtFullMakeup) {
  auto plugin = compressorWith({{kThreshold, 0.0f}, {kLevel, 0.5f}});
  EXPECT_FLOAT_EQ(plugin->dsp().makeup(), 1024.0f);
  const std::vector<float> out = run(*plugin, std::vector<float>(4096, 0.0f));
  EXPECT_EQ(peakOf(out, 0), 0.0);
  EXPECT_FLOAT_EQ(plugin->dsp().envelope(), CompressorDsp::kEnvelopeFloor);
}

// A huge burst then quiet: the running sum in double cannot go negative
// and the envelope goes on following the signal.
TEST(CompressorFaults, DetectorRecoversAfterHugeBursts) {
  auto plugin =
      compressorWith({{kThreshold, 0.5f}, {kRatio, 0.5f}, {kAttack, 0.0f}, {kRelease, 0.0f}});
  std::vector<float> input(8192);
  uint32_t seed = 7;
  for (size_t i = 0; i < input.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    input[i] = (i / 37) % 2 == 0 ? 3e7f * noise : 1e-3f * noise;
  }
  // One long block: no start-of-block recompute in between.
  const std::vector<float> out = run(*plugin, input, 8192);
  EXPECT_GE(plugin->dsp().detectorSum(), 0.0);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  run(*plugin, sine(0.5f, 44100), 8192);
  EXPECT_NEAR(plugin->dsp().envelope(), 0.5 / std::sqrt(2.0), 1e-3);
}

// Moving Knee while compressing bends the curve gradually: the knee's
// coefficient follows the smoothed knee and ratio, so no smoothing step
// moves the gain by more than a fraction of a decibel.
TEST(CompressorFaults, MovingKneeNeverJumpsTheCurve) {
  for (float fromKnee : {0.0f, 1.0f}) {
    auto plugin = compressorWith(
        {{kThreshold, 0.5f}, {kRatio, 1.0f}, {kKnee, fromKnee}, {kAttack, 0.0f}, {kRelease, 0.0f}});
    const std::vector<float> input = sine(std::sqrt(2.0f) * std::exp2(-26.0f / 6.0f), 40 * 2000);
    run(*plugin, input);
    plugin->setParameter(kKnee, 1.0f - fromKnee);
    const std::vector<float> out = run(*plugin, input, 40);
    double largestStep = 0.0;
    double previous = db6(peakOf({out.begin(), out.begin() + 40}, 0));
    for (size_t p = 1; p < out.size() / 40; ++p) {
      const double level = db6(peakOf({out.begin() + 40 * p, out.begin() + 40 * (p + 1)}, 0));
      largestStep = std::max(largestStep, std::fabs(level - previous));
      previous = level;
    }
    EXPECT_LT(largestStep, 0.3) << "from knee " << fromKnee;
  }
}

TEST(CompressorMeters, PublishTheCurveAndReduction) {
  auto plugin = compressorWith(
      {{kThreshold, 0.5f}, {kRatio, 0.5f}, {kKnee, 0.25f}, {kAttack, 0.0f}, {kRelease, 0.0f}});
  run(*plugin, sine(0.5f, 4096));
  const CompressorMeters& meters = plugin->dsp().meters();
  EXPECT_FLOAT_EQ(meters.threshold.load(), -30.0f);
  EXPECT_FLOAT_EQ(meters.knee.load(), 6.0f);
  EXPECT_NEAR(meters.ratio.load(), std::sqrt(52.0f), 1e-4f);
  EXPECT_EQ(meters.reductionFlag.load(), 1.0f);
  EXPECT_GT(meters.reductionDb.load(), 10.0f);
  run(*plugin, std::vector<float>(44100, 0.0f));
  EXPECT_EQ(meters.reductionFlag.load(), 0.0f);
}

// Wild automation: every block new random values (ends included), program
// changes, rate changes and odd block sizes over loud noise with DC. The
// output stays finite and within the largest gain the laws allow (the
// 2^10 make-up and the trim).
TEST(CompressorFaults, AnyAutomationKeepsTheOutputFiniteAndBounded) {
  auto plugin = compressorWith({});
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  const float bound = 0.5f * kMaxMakeup * kOutputTrim * 1.001f;
  const float rates[] = {22050.0f, 44100.0f, 192000.0f};
  std::vector<float> in(4096), outL(4096), outR(4096);
  for (int round = 0; round < 3000; ++round) {
    const float pick = next();
    if (pick < 0.02f) plugin->setProgram(static_cast<int32_t>(next() * 16.0f));
    if (pick > 0.995f) plugin->setSampleRate(rates[static_cast<int>(next() * 3.0f) % 3]);
    for (int k = 0; k < 3; ++k) {
      const float v = next();
      plugin->setParameter(static_cast<int32_t>(next() * 7.0f),
                           v < 0.1f ? 0.0f : (v > 0.9f ? 1.0f : v));
    }
    const auto frames = static_cast<int32_t>(1 + next() * 700.0f);
    for (int32_t i = 0; i < frames; ++i)
      in[i] = 0.5f * (next() < 0.5f ? 1.0f : -1.0f) * (round % 7 == 0 ? 0.0f : 1.0f);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    plugin->processReplacing(inputs, outputs, frames);
    for (int32_t i = 0; i < frames; ++i) {
      ASSERT_TRUE(std::isfinite(outL[i]) && std::fabs(outL[i]) <= bound) << round << " " << outL[i];
      ASSERT_TRUE(std::isfinite(outR[i]) && std::fabs(outR[i]) <= bound) << round << " " << outR[i];
    }
  }
}

}  // namespace
