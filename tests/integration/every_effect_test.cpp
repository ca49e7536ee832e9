// Every effect declared with vemo_add_effect, loaded as a workstation loads
// it: the identity it was declared with, and the host calls any effect must
// survive. A new effect is covered as soon as it is declared.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst/hosted_plugin.h"
#include "registered_effects.h"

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
    // No user bank: a settings store of the test's own.
    const std::string config = testing::TempDir() + "every-effect-" + GetParam().name + "-" +
                               std::to_string(getpid());
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    LoadResult result = HostedPlugin::load(GetParam().path, host_);
    ASSERT_EQ(result.status, LoadStatus::Loaded) << result.message;
    plugin_ = std::move(result.plugin);
    plugin_->open();
    plugin_->setSampleRate(44100.0f);
    plugin_->setBlockSize(512);
    plugin_->resume();
  }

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
  EXPECT_EQ(plugin.getChunk(false).size(), version + static_cast<size_t>(effect.programs) * (24u + 4u * parameters));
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

std::string caseName(const testing::TestParamInfo<RegisteredEffect>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Registered, EveryEffect, testing::ValuesIn(vemo::registry::kEffects), caseName);

}  // namespace
