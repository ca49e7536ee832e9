// Every effect declared with vemo_add_effect, loaded as a workstation loads
// it: the identity it was declared with, and the host calls any effect must
// survive. A new effect is covered as soon as it is declared.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst/hosted_plugin.h"
#include "registered_effects.h"
#include "tests/support/scratch_user.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace vst;
using vemo::registry::RegisteredEffect;

class PlainHost : public HostContext {
 public:
  intptr_t onHostCall(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) override {
    return opcode == audioMasterVersion ? kVstVersion : 0;
  }
};

int32_t fourCharacters(const char* code) {
  return (static_cast<int32_t>(code[0]) << 24) | (static_cast<int32_t>(code[1]) << 16) |
         (static_cast<int32_t>(code[2]) << 8) | static_cast<int32_t>(code[3]);
}

class EveryEffect : public ::testing::TestWithParam<RegisteredEffect> {
 protected:
  void SetUp() override {
    LoadResult result = HostedPlugin::load(GetParam().path, host_);
    ASSERT_EQ(result.status, LoadStatus::Loaded) << result.message;
    plugin_ = std::move(result.plugin);
    plugin_->open();
    plugin_->setSampleRate(44100.0f);
    plugin_->setBlockSize(512);
    plugin_->resume();
  }

  // No user bank: a settings store of the test's own.
  vemo::support::TemporaryFolder home_{"every-effect-user"};
  vemo::support::ScratchUser user_{home_.path()};
  PlainHost host_;
  std::unique_ptr<HostedPlugin> plugin_;
};

TEST_P(EveryEffect, AnswersTheIdentityItWasDeclaredWith) {
  const RegisteredEffect& effect = GetParam();
  HostedPlugin& plugin = *plugin_;
  EXPECT_EQ(plugin.uniqueId(), fourCharacters(effect.uniqueId));
  EXPECT_EQ(plugin.numPrograms(), effect.programs);
  EXPECT_EQ(plugin.numParams(), effect.parameters);
  EXPECT_EQ(plugin.numInputs(), 2);
  EXPECT_EQ(plugin.numOutputs(), 2);
  EXPECT_EQ(plugin.version(), 1);
  EXPECT_TRUE(plugin.hasFlag(effFlagsCanReplacing));
  EXPECT_TRUE(plugin.hasFlag(effFlagsProgramChunks));
  EXPECT_FALSE(plugin.hasFlag(effFlagsIsSynth));
  EXPECT_EQ(plugin.vendorString(), "VEMO");
  EXPECT_EQ(plugin.category(), kPlugCategEffect);
  EXPECT_EQ(plugin.vstVersion(), 2400);
  // A versioned effect puts 4 bytes of version in front of either chunk.
  const size_t version = effect.chunkVersion != 0 ? 4u : 0u;
  const auto parameters = static_cast<size_t>(effect.parameters);
  EXPECT_EQ(plugin.getChunk(true).size(), version + 4u * parameters);
  EXPECT_EQ(plugin.getChunk(false).size(),
            version + static_cast<size_t>(effect.programs) * (24u + 4u * parameters));
}

TEST_P(EveryEffect, PinQueriesAnswerOnlyTheTwoOutputs) {
  HostedPlugin& plugin = *plugin_;
  for (int32_t index : {0, 1}) {
    VstPinProperties pin{};
    EXPECT_TRUE(plugin.outputProperties(index, pin)) << index;
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  }
  for (int32_t index : {-1, 2, INT32_MIN, INT32_MAX}) {
    VstPinProperties pin{};
    EXPECT_FALSE(plugin.outputProperties(index, pin)) << index;
    EXPECT_FALSE(plugin.inputProperties(index, pin)) << index;
  }
}

// Hosts have been seen to pass null arrays, null channels or no frames
// (while a graph is rebuilt): no crash, no write where there is no buffer,
// and a missing input is silence.
TEST_P(EveryEffect, CopesWithMissingBuffersAndEmptyBlocks) {
  HostedPlugin& plugin = *plugin_;
  constexpr int32_t kFrames = 3000;  // longer than one piece of the silence buffer
  std::vector<float> in(kFrames, 0.25f), outL(kFrames, 7.0f), outR(kFrames, 7.0f);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {outL.data(), outR.data()};
  float* noChannels[] = {nullptr, nullptr};
  float* leftOnly[] = {in.data(), nullptr};
  float* oneOutput[] = {outL.data(), nullptr};
  plugin.processReplacing(nullptr, nullptr, kFrames);
  plugin.processReplacing(inputs, nullptr, kFrames);
  plugin.processReplacing(inputs, noChannels, kFrames);
  plugin.processReplacing(inputs, oneOutput, kFrames);
  plugin.processReplacing(inputs, outputs, 0);
  plugin.processReplacing(inputs, outputs, -5);
  EXPECT_EQ(outL[0], 7.0f);  // nothing was written
  plugin.processReplacing(nullptr, outputs, kFrames);
  plugin.processReplacing(noChannels, outputs, kFrames);
  plugin.processReplacing(leftOnly, outputs, kFrames);
  for (int32_t i = 0; i < kFrames; ++i) {
    ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << i;
    ASSERT_LE(std::fabs(outL[i]) + std::fabs(outR[i]), 100.0f) << i;
  }
  plugin.processReplacing(inputs, outputs, kFrames);  // still working
  EXPECT_NE(outL[kFrames - 1], 7.0f);
}

// The loudest output a held legal setting gives a 0.5 sine, where it is
// above 100 by design; automation must never go beyond it.
struct LoudestSetting {
  const char* effect;
  float peak;
};
constexpr LoudestSetting kLoudestSettings[] = {
    // Four poles at the top resonance (Q 9.994, squared ~ 99.9) with a sine
    // at the cutoff, the dry signal added in phase (Mix 0.5: both gains 1),
    // at the top Level (32 x 0.17677669 = 5.657): 0.5 x 100.9 x 5.657.
    {"VemoFilter", 286.0f},
    // The same after the shaper, which turns a 0.5 peak into at most
    // sqrt(0.5) = 0.707 (full drive, the knee passed): (0.707 x 99.9 + 0.5)
    // x 5.657.
    {"VemoOverdrive", 403.0f},
    // Threshold 0, ratio 1:1 and Level at or above 0.5: make-up gain 2^10
    // x 0.944.
    {"VemoCompressor", 0.5f * 1024.0f * 0.944f},
};

float boundFor(const char* effect) {
  for (const LoudestSetting& loudest : kLoudestSettings) {
    if (std::strcmp(loudest.effect, effect) == 0) return loudest.peak;
  }
  return 100.0f;
}

// Hosts automate wildly. Any sequence of legal values (0..1) at any rate,
// any program switching (host and MIDI), blocks of 1..4096: every output
// sample stays finite and within the effect's bound (100, or what its
// loudest held setting gives) for an input of peak 0.5. The input is a 0.5
// sine sweeping 40 Hz..16 kHz plus a little noise, so every resonance is
// met. Each scenario renders 3 s of audio; VEMO_HOSTILE_SECONDS=<s> asks
// for longer runs (60 for the long run).
TEST_P(EveryEffect, StaysFiniteAndBoundedUnderHostileAutomation) {
  const float bound = boundFor(GetParam().name);
  HostedPlugin& plugin = *plugin_;
  const char* seconds = std::getenv("VEMO_HOSTILE_SECONDS");
  if (seconds == nullptr) seconds = "3";
  const double length = std::atof(seconds);
  const auto total = static_cast<int64_t>(length * 44100.0);
  const int32_t parameters = plugin.numParams();
  const int32_t programs = plugin.numPrograms();
  std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
  uint32_t seed = 0x2545F491u;
  const auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  const auto unit = [&] { return static_cast<float>(next() >> 8) / 16777216.0f; };
  double phase = 0.0;
  int64_t played = 0;
  float peak = 0.0f;
  int64_t peakAt = 0;
  const auto play = [&](int32_t frames) {
    for (int32_t i = 0; i < frames; ++i, ++played) {
      const double t = static_cast<double>(played % 441000) / 441000.0;
      phase += 2.0 * 3.14159265358979 * 40.0 * std::pow(400.0, t) / 44100.0;
      const float noise = 0.05f * (unit() - 0.5f);
      inL[i] = 0.45f * static_cast<float>(std::sin(phase)) + noise;
      inR[i] = 0.45f * static_cast<float>(std::cos(phase)) - noise;
    }
    float* inputs[] = {inL.data(), inR.data()};
    float* outputs[] = {outL.data(), outR.data()};
    plugin.processReplacing(inputs, outputs, frames);
    for (int32_t i = 0; i < frames; ++i) {
      const float m = std::max(std::fabs(outL[i]), std::fabs(outR[i]));
      if (!(m <= peak)) {
        peak = std::isfinite(m) ? m : INFINITY;
        peakAt = played - frames + i;
      }
    }
  };
  const auto midiProgram = [&](int program) {
    VstMidiEvent change{};
    change.type = kVstMidiType;
    change.byteSize = sizeof(VstMidiEvent);
    change.deltaFrames = static_cast<int32_t>(next() % 8);
    change.midiData[0] = static_cast<char>(0xC0);
    change.midiData[1] = static_cast<char>(program);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&change);
    plugin.processEvents(&events);
  };
  const auto blockSize = [&] {
    // Mostly short blocks (fast automation), sometimes long ones.
    const uint32_t kind = next() % 8;
    return static_cast<int32_t>(kind < 5 ? 1 + next() % 32
                                         : (kind < 7 ? 1 + next() % 512 : 1 + next() % 4096));
  };
  // 1. Random values on every parameter before each block.
  for (int64_t end = played + total; played < end;) {
    for (int32_t i = 0; i < parameters; ++i) plugin.setParameter(i, unit());
    play(blockSize());
  }
  // 2. Each parameter stepped between 0 and 1 every 16 frames, the others
  //    random.
  for (int32_t moved = 0; moved < parameters; ++moved) {
    for (int32_t i = 0; i < parameters; ++i) plugin.setParameter(i, unit());
    for (int64_t end = played + total / parameters, k = 0; played < end; ++k) {
      plugin.setParameter(moved, static_cast<float>(k & 1));
      play(16);
    }
  }
  // 3. Random values, then a program switch (host or MIDI) each block.
  for (int64_t end = played + total; played < end;) {
    for (int32_t i = 0; i < parameters; ++i) plugin.setParameter(i, unit());
    if (next() & 1) {
      plugin.setProgram(static_cast<int32_t>(next() % static_cast<uint32_t>(programs)));
    } else {
      midiProgram(static_cast<int>(next() % static_cast<uint32_t>(programs)));
    }
    play(blockSize());
  }
  RecordProperty("peak", std::to_string(peak));
  std::printf("%s: peak %g at frame %lld\n", GetParam().name, static_cast<double>(peak),
              static_cast<long long>(peakAt));
  EXPECT_TRUE(std::isfinite(peak)) << "at frame " << peakAt;
  EXPECT_LE(peak, bound) << "at frame " << peakAt;
}

std::string caseName(const testing::TestParamInfo<RegisteredEffect>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Registered, EveryEffect, testing::ValuesIn(vemo::registry::kEffects),
                         caseName);

}  // namespace
