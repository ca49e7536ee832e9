// The two drum machine libraries loaded through the host side as a
// workstation loads them: identity, the companion host, parameters, pins,
// and a render. Each test points the settings and data folders at a fresh
// temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/settings_store_factory.h"
#include "platform/os/special_folders.h"
#include "platform/vst/hosted_plugin.h"
#include "tests/support/scratch_user.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace vst;

// DrumHost returns this for audioMasterVersion when it is passed to the constructor; under it the
// multi-output build reports 2 outputs and the plain build's unique ID.
constexpr intptr_t kCompanionHostVersion = 0x56454D48;  // 'VEMH'

// Host side that answers two calls: audioMasterVersion with the version given to the constructor,
// and audioMasterGetTime with a pointer to its own time member. Every other opcode gets 0.
class DrumHost : public HostContext {
 public:
  // The transport starts playing at 120 BPM and 44.1 kHz. The plug-in reads this object through
  // the pointer returned for audioMasterGetTime, so a test that advances time.samplePos between
  // blocks is seen on the next query.
  explicit DrumHost(intptr_t version = kVstVersion) : version_(version) {
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.flags = kVstTransportPlaying | kVstTempoValid;
  }
  intptr_t onHostCall(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) override {
    if (opcode == audioMasterVersion) return version_;
    // The pointer is valid while the host lives. Every test declares its host before the plug-in,
    // so the host outlives it.
    if (opcode == audioMasterGetTime) return reinterpret_cast<intptr_t>(&time);
    return 0;
  }
  VstTimeInfo time{};

 private:
  intptr_t version_;
};

// Members are built in declaration order, so home_ exists before user_ takes its path.
class DrumPlugin : public ::testing::Test {
 protected:
  // The store the libraries use, the test's own user's.
  std::unique_ptr<vemo::os::SettingsStore> store() const {
    // Opens the store anew on each call. Tests write to it before loading a plug-in and read it
    // after the plug-in is gone.
    return vemo::os::openUserSettingsStore(vemo::os::SpecialFolders());
  }

  // A failed load is recorded as a non-fatal expectation and returns null, so every caller follows
  // with ASSERT_TRUE. A loaded plug-in is opened, given 44.1 kHz and 256-frame blocks, then
  // resumed, in that order.
  std::unique_ptr<HostedPlugin> load(const char* path, DrumHost& host) {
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

  vemo::support::TemporaryFolder home_{"vemo-drum"};
  vemo::support::ScratchUser user_{home_.path()};
};

// Both libraries report 240 parameters and no programs. They differ only in unique ID and outputs:
// 2 for the plain build, 18 for the multi-output one.
TEST_F(DrumPlugin, BothBuildsAnswerTheirIdentity) {
  struct Case {
    const char* path;
    int32_t id;
    int32_t outputs;
  } cases[] = {{DRUM_PLUGIN, fourCharCode("16cx"), 2},
               {DRUM_MULTI_PLUGIN, fourCharCode("915k"), 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DrumHost host;
    auto plugin = load(c.path, host);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->uniqueId(), c.id);
    EXPECT_EQ(plugin->numOutputs(), c.outputs);
    EXPECT_EQ(plugin->numInputs(), 0);
    EXPECT_EQ(plugin->numParams(), 240);
    EXPECT_EQ(plugin->numPrograms(), 0);
    EXPECT_EQ(plugin->flags(), effFlagsIsSynth | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(plugin->version(), 1);
    EXPECT_EQ(plugin->category(), kPlugCategSynth);
    EXPECT_EQ(plugin->effectName(), "PulsorDrums");
    EXPECT_EQ(plugin->productString(), "PulsorDrums");
    EXPECT_EQ(plugin->vendorString(), "VEMO");
    EXPECT_EQ(plugin->vendorVersion(), 1);
    EXPECT_EQ(plugin->vstVersion(), 2400);
    EXPECT_EQ(plugin->programName(), "PulsorDrums");
  }
}

TEST_F(DrumPlugin, TheMultiOutputBuildIsStereoUnderTheCompanionHost) {
  DrumHost host(kCompanionHostVersion);
  auto plugin = load(DRUM_MULTI_PLUGIN, host);
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->numOutputs(), 2);
  EXPECT_EQ(plugin->uniqueId(), fourCharCode("16cx"));
}

TEST_F(DrumPlugin, AHostOfVersionZeroGetsNoPlugin) {
  for (const char* path : {DRUM_PLUGIN, DRUM_MULTI_PLUGIN}) {
    DrumHost oldHost(0);
    // HostedPlugin::load is called directly because the fixture's load would count a refusal as a
    // failure.
    LoadResult result = HostedPlugin::load(path, oldHost);
    EXPECT_EQ(result.status, LoadStatus::EntryRefused) << path;
    EXPECT_FALSE(result.plugin);
  }
}

TEST_F(DrumPlugin, ParametersHaveTheirNamesDisplaysAndValues) {
  DrumHost host;
  auto plugin = load(DRUM_PLUGIN, host);
  ASSERT_TRUE(plugin);
  // Parameters come in blocks of 20 per track, track t+1 starting at 20·t. So 28 = 20 + 8 is track
  // 2's Pattern Random and 228 = 11·20 + 8 is track 12's. Offsets 9 and 19 in a block have no
  // name, and neither does 240, past the twelfth block.
  const struct {
    int32_t index;
    const char* name;
  } names[] = {{0, "1 Level"},
               {7, "1 Mute"},
               {9, ""},
               {19, ""},
               {28, "2 Pattern Random"},
               {45, "3 Level Velocity"},
               {228, "12 Pattern Random"},
               {240, ""}};
  for (const auto& n : names) EXPECT_EQ(plugin->parameterName(n.index), n.name) << n.index;

  // Mute shows on only at exactly 1.0, so 0.999 reads off. Offset 1 shows 0.25 as -0.50 while
  // offset 0 shows it as is. Offset 8, the trigger, shows nothing.
  const struct {
    int32_t index;
    float value;
    const char* display;
  } displays[] = {{7, 1.0f, "on"},     {7, 0.999f, "off"}, {7, 0.0f, "off"},   {0, 0.25f, "0.25"},
                  {1, 0.25f, "-0.50"}, {4, 1.0f, "1.00"},  {22, 0.5f, "0.50"}, {8, 1.0f, ""}};
  for (const auto& d : displays) {
    plugin->setParameter(d.index, d.value);
    EXPECT_EQ(plugin->parameterDisplay(d.index), d.display) << d.index << " = " << d.value;
    EXPECT_EQ(plugin->parameterLabel(d.index), "");
    EXPECT_TRUE(plugin->canBeAutomated(d.index));
  }
  // Mute (offset 7) and offset 2 of each track read back the exact value written; for example
  // track 5 gets 0.125 × 5 = 0.625 at index 102.
  for (int t = 0; t < 12; ++t) {
    plugin->setParameter(20 * t + 7, 1.0f);
    EXPECT_EQ(plugin->getParameter(20 * t + 7), 1.0f);
    plugin->setParameter(20 * t + 2, 0.125f * (t % 8));
    EXPECT_EQ(plugin->getParameter(20 * t + 2), 0.125f * (t % 8));
  }
  EXPECT_EQ(plugin->getParameter(8), 0.0f);  // the pattern-random trigger reads 0
  // The play switch toggles whatever value the host sends.
  const float play = plugin->getParameter(0x20004);
  plugin->setParameter(0x20004, 0.3f);
  // Starting from 0 it must read 1, and starting from 1 it must read 0.
  EXPECT_EQ(plugin->getParameter(0x20004), 1.0f - play);
}

// ChannelNumber is written as 8 before loading, so the multi build has 14 outputs and 8 track
// blocks. Index 140 = 7·20 starts track 8. Indices 160 to 239, blocks 9 to 12, ignore writes, show
// no name or display and read 0.
TEST_F(DrumPlugin, WithEightTracksTheLastBlocksAreEmptyAndIgnoreWrites) {
  ASSERT_TRUE(store()->writeDword("software\\PulsorDrums\\Settings", "ChannelNumber", 8));
  DrumHost host;
  auto plugin = load(DRUM_MULTI_PLUGIN, host);
  ASSERT_TRUE(plugin);
  EXPECT_EQ(plugin->numOutputs(), 14);
  EXPECT_EQ(plugin->parameterName(140), "8 Level");
  for (int32_t i = 160; i < 240; ++i) {
    plugin->setParameter(i, 0.7f);
    ASSERT_EQ(plugin->parameterName(i), "") << i;
    ASSERT_EQ(plugin->parameterDisplay(i), "") << i;
    ASSERT_EQ(plugin->getParameter(i), 0.0f) << i;
  }
}

// Pins 0–1 are the master pair, 2–13 one per drum, and 14–17 two send pairs. Only the left pin of
// a pair has kVstPinIsStereo. A drum pin's number is its index minus one, so 13 gives Drum 12 and
// 30 gives Drum 29.
TEST_F(DrumPlugin, OutputPinsNameTheMasterTracksAndSends) {
  DrumHost host;
  auto plugin = load(DRUM_MULTI_PLUGIN, host);
  ASSERT_TRUE(plugin);
  const struct {
    int32_t index;
    const char* label;
    const char* shortLabel;
    int32_t flags;
  } pins[] = {{0, "Master", "LEFT", kVstPinIsActive | kVstPinIsStereo},
              {1, "Master", "RIGHT", kVstPinIsActive},
              {2, "Drum 1", "Drum 1", kVstPinIsActive},
              {13, "Drum 12", "Drum 12", kVstPinIsActive},
              {14, "Send 1", "LEFT", kVstPinIsActive | kVstPinIsStereo},
              {15, "Send 1", "RIGHT", kVstPinIsActive},
              {16, "Send 2", "LEFT", kVstPinIsActive | kVstPinIsStereo},
              {17, "Send 2", "RIGHT", kVstPinIsActive},
              {30, "Drum 29", "Drum 29", kVstPinIsActive}};  // beyond the last pin
  for (const auto& p : pins) {
    VstPinProperties pin{};
    EXPECT_TRUE(plugin->outputProperties(p.index, pin)) << p.index;
    EXPECT_STREQ(pin.label, p.label) << p.index;
    EXPECT_STREQ(pin.shortLabel, p.shortLabel) << p.index;
    EXPECT_EQ(pin.flags, p.flags) << p.index;
  }
  VstPinProperties in{};
  // With no inputs, input pin 0 is refused.
  EXPECT_FALSE(plugin->inputProperties(0, in));
}

TEST_F(DrumPlugin, RendersEveryOutputAndSavesItsSettingsAtClose) {
  DrumHost host;
  {
    auto plugin = load(DRUM_MULTI_PLUGIN, host);
    ASSERT_TRUE(plugin);
    // All 18 outputs start at 9.0, so any channel the plug-in left unwritten fails the zero check.
    std::vector<std::vector<float>> out(18, std::vector<float>(256, 9.0f));
    std::vector<float*> outputs;
    for (auto& channel : out) outputs.push_back(channel.data());
    // Note-on on MIDI channel 1, status 0x90, key 36, velocity 100, three frames into the first
    // block.
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(note);
    note.deltaFrames = 3;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 36;
    note.midiData[2] = 100;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    EXPECT_EQ(plugin->processEvents(&events), 1);
    // Twenty blocks of 256 frames, 5120 in all. The host's sample position moves after each block
    // so the plug-in sees the transport advance.
    for (int block = 0; block < 20; ++block) {
      plugin->processReplacing(nullptr, outputs.data(), 256);
      host.time.samplePos += 256;
    }
    // No track has a sample yet: every output is written, and silent.
    for (const auto& channel : out) {
      for (float s : channel) ASSERT_EQ(s, 0.0f);
    }
  }
  // Read after destruction: the name and the default track count of 12 that the plug-in stored.
  EXPECT_EQ(store()->readString("software\\PulsorDrums\\Settings", "PluginName"), "PulsorDrums");
  EXPECT_EQ(store()->readDword("software\\PulsorDrums\\Settings", "ChannelNumber"), 12u);
}

}  // namespace
