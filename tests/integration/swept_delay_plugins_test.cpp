// VemoFlanger and VemoChorus loaded as a workstation loads them: identity,
// parameter texts and the factory programs carried in each library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst/hosted_plugin.h"
#include "tests/support/scratch_user.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace vst;

// Answering only the version query, and 0 to everything else, is enough for load to build the
// effect.
class PlainHost : public HostContext {
 public:
  intptr_t onHostCall(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) override {
    return opcode == audioMasterVersion ? kVstVersion : 0;
  }
};

// Every test starts from an empty settings store (no user bank).
class SweptDelayPlugins : public ::testing::Test {
 protected:
  // This uses EXPECT_EQ because gtest's ASSERT macros only work in functions returning void. On
  // failure it returns null, and each test checks that with ASSERT_NE.
  std::unique_ptr<HostedPlugin> load(const char* path) {
    LoadResult result = HostedPlugin::load(path, host);
    EXPECT_EQ(result.status, LoadStatus::Loaded) << result.message;
    if (result.plugin) {
      result.plugin->open();
      result.plugin->setSampleRate(44100.0f);
      result.plugin->setBlockSize(256);
      result.plugin->resume();
    }
    return std::move(result.plugin);
  }

  // home is declared before user, so the folder exists when ScratchUser is built from its path.
  // Members are destroyed in reverse order, so user goes first.
  vemo::support::TemporaryFolder home{"swept-delay-user"};
  vemo::support::ScratchUser user{home.path()};
  PlainHost host;
};

// Values are compared from parameter 0 upward; a shorter list checks only that many parameters.
struct ProgramCase {
  int program;
  const char* name;
  std::vector<float> values;
};

// The name is read by index before switching, then the program is made current and its parameters
// are read back.
void checkPrograms(HostedPlugin& plugin, const std::vector<ProgramCase>& cases) {
  for (const ProgramCase& c : cases) {
    std::string name;
    ASSERT_TRUE(plugin.programNameIndexed(c.program, name));
    EXPECT_EQ(name, c.name) << c.program;
    plugin.setProgram(c.program);
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_FLOAT_EQ(plugin.getParameter(static_cast<int32_t>(i)), c.values[i])
          << c.program << " " << i;
    }
  }
}

TEST_F(SweptDelayPlugins, FlangerAnswersItsIdentityAndFactoryPrograms) {
  auto flanger = load(FLANGER_PLUGIN);
  ASSERT_NE(flanger, nullptr);
  EXPECT_EQ(flanger->effectName(), "Flanger (1.31)");
  EXPECT_EQ(flanger->productString(), "VEMO flanger");
  EXPECT_EQ(flanger->uniqueId(), fourCharCode("1283"));
  EXPECT_EQ(flanger->numParams(), 6);
  EXPECT_EQ(flanger->numPrograms(), 16);
  const char* names[] = {"Time", "Rate", "Depth", "Feedback", "Mix", "Level"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(flanger->parameterName(i), names[i]);
  // Index 6 is one past the six parameters and gives an empty name.
  EXPECT_EQ(flanger->parameterName(6), "");

  // Programs 3 and 15 both carry the name "-" and identical values.
  checkPrograms(*flanger, {{0, "Slow Flange", {0, 0, 1, 0.5251f, 1, 0.5f}},
                           {1, "Large", {0.7454f, 0.5521f, 0.6968f, 0.4566f, 1, 0.5f}},
                           {2, "Melancholy", {0.3496f, 0.2262f, 1, 0.3719f, 1, 0.5f}},
                           {3, "-", {0.3652f, 0, 0.9673f, 0.6022f, 1, 0.5f}},
                           {15, "-", {0.3652f, 0, 0.9673f, 0.6022f, 1, 0.5f}}});

  // Time shows 0.50 to 20.00 ms and Rate 0.05 to 10.00 Hz over 0..1. Mix at 0 shows -1.00 and
  // Level at 1 shows 15.0dB.
  const struct {
    int index;
    float value;
    const char* display;
  } displays[] = {{0, 0.0f, "0.50ms"},  {0, 1.0f, "20.00ms"}, {1, 0.0f, "0.05Hz"},
                  {1, 1.0f, "10.00Hz"}, {2, 0.25f, "0.25"},   {3, 1.0f, "1.00"},
                  {4, 0.0f, "-1.00"},   {5, 1.0f, "15.0dB"}};
  for (const auto& d : displays) {
    flanger->setParameter(d.index, d.value);
    EXPECT_EQ(flanger->parameterDisplay(d.index), d.display) << d.index;
  }
}

TEST_F(SweptDelayPlugins, ChorusAnswersItsIdentityAndFortyEightFactoryPrograms) {
  auto chorus = load(CHORUS_PLUGIN);
  ASSERT_NE(chorus, nullptr);
  EXPECT_EQ(chorus->effectName(), "Chorus (1.31)");
  EXPECT_EQ(chorus->productString(), "VEMO chorus");
  EXPECT_EQ(chorus->uniqueId(), fourCharCode("7v60"));
  EXPECT_EQ(chorus->numParams(), 5);
  EXPECT_EQ(chorus->numPrograms(), 48);
  const char* names[] = {"Time", "Rate", "Depth", "Mix", "Level"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(chorus->parameterName(i), names[i]);

  // Programs 1-5 and 25-29 are the same sounds, for a send and for an insert.
  const char* sounds[] = {"Nappes", "Cello", "Bass", "Rain", "Wind"};
  // Each row holds Time, Rate and Depth for one sound; the loop below appends Mix and Level.
  const std::vector<float> values[] = {{0.4265f, 0.3262f, 0.2847f},
                                       {0.2908f, 0, 0.2234f},
                                       {0, 0.7398f, 1},
                                       {0.7775f, 0.5957f, 0.6250f},
                                       {0.5f, 0.5f, 0.5f}};
  // The headers sit at 0 and 24. The "-" programs at 6..15 and 30..39 share one sound and differ
  // only in Mix. Programs 16 and 47 are all 0.5.
  std::vector<ProgramCase> cases = {
      {0, "-- SEND MODE --", {0.4265f, 0.3262f, 0.2847f, 1, 0.5f}},
      {6, "-", {0.3278f, 0.1636f, 0.4861f, 1, 0.5f}},
      {15, "-", {0.3278f, 0.1636f, 0.4861f, 1, 0.5f}},
      {16, "-", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
      {24, "-- INSERT MODE --", {0.4265f, 0.3262f, 0.2847f, 0.5f, 0.5f}},
      {30, "-", {0.3278f, 0.1636f, 0.4861f, 0.5f, 0.5f}},
      {39, "-", {0.3278f, 0.1636f, 0.4861f, 0.5f, 0.5f}},
      {47, "-", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}}};
  for (int s = 0; s < 5; ++s) {
    // For s = 2 ("Bass"), program 3 gets {0, 0.7398, 1, 1, 0.5} and program 27 gets {0, 0.7398, 1,
    // 0.5, 0.5}.
    for (const auto& [program, mix] : {std::pair{1 + s, 1.0f}, std::pair{25 + s, 0.5f}}) {
      std::vector<float> v = values[s];
      v.push_back(mix);
      v.push_back(0.5f);
      cases.push_back({program, sounds[s], v});
    }
  }
  checkPrograms(*chorus, cases);

  // The chorus Time spans 0.50 to 300.00 ms, against the flanger's 20.00 ms top.
  chorus->setParameter(0, 1.0f);
  EXPECT_EQ(chorus->parameterDisplay(0), "300.00ms");
  chorus->setParameter(0, 0.0f);
  EXPECT_EQ(chorus->parameterDisplay(0), "0.50ms");
}

}  // namespace
