// The settings store of the drum machine: defaults, first run, default paths,
// what is read at construction and what is written at close.
#include <gtest/gtest.h>

#include "drum/engine/companion_host.h"
#include "drum_test_rig.h"

namespace vemo::drum {
namespace {

using support::localPath;
using testing::DrumRig;

// Where the effects are installed for the rig's user: Linux hosts look in
// ~/.vst, Windows ones below Program Files (home/data in the rig).
#if defined(_WIN32)
const std::string kDefaultEffectFolder = localPath("/home/drummer/data/VSTPlugIns/VEMO Effects/");
#else
// On systems other than Windows the expected default effect folder is the .vst folder in the rig
// user's home, /home/drummer.
const std::string kDefaultEffectFolder = "/home/drummer/.vst/VEMO Effects/";
#endif

// Nothing is written to the store before build, so every read falls back to its default and the
// machine reports its first run.
TEST(DrumSettings, AFirstRunHasEveryDefaultAndTheDefaultPaths) {
  DrumRig rig;
  rig.build();
  const DrumSettings s = rig.drums->settingsSnapshot();
  EXPECT_TRUE(rig.drums->firstRun());
  // With no stored ChannelNumber and the default Stereo mode, the machine runs 12 tracks.
  EXPECT_EQ(rig.drums->trackCount(), 12);
  EXPECT_EQ(s.masterLevel, 127);
  EXPECT_EQ(s.currentProgram, 0);
  EXPECT_EQ(s.receiveMidiChannel, 0);
  EXPECT_EQ(s.enableMidiProgramChange, 1);
  // -1 marks that no key triggers patterns.
  EXPECT_EQ(s.patternTriggerMidiKey, -1);
  EXPECT_EQ(s.autoscroll, 1);
  EXPECT_EQ(s.stepAndVumeter, 1);
  // Track keys run on from 36, one per track: trackKeys[i] is 36 + i, so index 15 gives 51.
  EXPECT_EQ(s.trackKeys[0], 36);
  EXPECT_EQ(s.trackKeys[15], 51);
  // Default files lie in the application folder, whose base comes from the data folder that the
  // rig's environment supplies (home/data).
  EXPECT_EQ(s.programFile, testing::inApplicationFolder("Programs/PulsorRand.fxp"));
  EXPECT_EQ(s.drumKitFile, testing::inApplicationFolder("Drum Kits/PulsorRand.drs"));
  EXPECT_EQ(s.patternSetFile, testing::inApplicationFolder("Patterns/Pulsorstyle.ptn"));
  EXPECT_EQ(s.synthFilesPath, testing::inApplicationFolder("SynthSounds/Synth/"));
  EXPECT_EQ(s.drumFilesPath, testing::inApplicationFolder("Samples/"));
  EXPECT_EQ(s.drumSaveFilesPath, testing::inApplicationFolder("Samples/"));
  EXPECT_EQ(s.effectPath, kDefaultEffectFolder);
  EXPECT_EQ(s.patternFile, "");
}

// A stored FilesPath replaces the application folder as the base of the default program and kit
// files.
TEST(DrumSettings, StoredValuesAreReadAndPathsBuiltOnFilesPath) {
  DrumRig rig;
  os::SettingsStore& store = *rig.store;
  store.writeString(kSettingsKey, "PluginName", "PulsorDrums");
  store.writeString(kSettingsKey, "FilesPath", localPath("/srv/drums/"));
  store.writeString(kSettingsKey, "EffectPath", localPath("/opt/fx"));
  store.writeString(kSettingsKey, "PatternFile", localPath("/p/x.pat"));
  store.writeString(kSettingsKey, "DrumKitFile", std::string(300, 'k'));  // unreadable: default
  store.writeDword(kSettingsKey, "ChannelNumber", 8);
  store.writeDword(kSettingsKey, "MasterLevel", 90);
  store.writeDword(kSettingsKey, "TrackKey5", 60);
  store.writeDword(kSettingsKey, "ReceiveMidiChannel", 0xFFFFFFFFu);  // −1: no channel
  store.writeDword(kSettingsKey, "MuteMidiKey", 1);                   // written, never read
  store.writeDword(kSettingsKey, "PatternTriggerMidiKey", 48);
  store.writeString(kSettingsKey, "AudioDevice", "Card A");  // companion host only
  store.writeDword(kSettingsKey, "SampleRate", 96000);
  // The values are written before build because the machine reads the store only at construction.
  rig.build(OutputMode::MultiOutput);

  EXPECT_FALSE(rig.drums->firstRun());
  // ChannelNumber 8 gives 8 tracks, and the output count is checked for 8 tracks in MultiOutput
  // mode.
  EXPECT_EQ(rig.drums->trackCount(), 8);
  EXPECT_EQ(rig.drums->getAeffect()->numOutputs, 14);
  const DrumSettings s = rig.drums->settingsSnapshot();
  EXPECT_EQ(s.programFile, localPath("/srv/drums/Programs/PulsorRand.fxp"));
  EXPECT_EQ(s.drumKitFile, localPath("/srv/drums/Drum Kits/PulsorRand.drs"));
  // The stored EffectPath has no trailing separator, and the machine adds one.
  EXPECT_EQ(s.effectPath, localPath("/opt/fx/"));
  EXPECT_EQ(s.patternFile, localPath("/p/x.pat"));
  EXPECT_EQ(s.masterLevel, 90);
  EXPECT_EQ(s.trackKeys[5], 60);
  // The stored 0xFFFFFFFF is read as the signed value -1 and kept.
  EXPECT_EQ(s.receiveMidiChannel, -1);
  EXPECT_EQ(s.muteMidiKey, 0);
  // The stored 48 is not taken, so the key stays at its default of -1.
  EXPECT_EQ(s.patternTriggerMidiKey, -1);
  // The host answers version 2400 here, so it is not the companion host and the stored SampleRate
  // and AudioDevice are ignored: 44100 and an empty device name.
  EXPECT_EQ(rig.drums->getParameter(kParamSampleRateSetting), 44100.0f);
  char text[256];
  rig.drums->getParameterDisplay(kParamAudioDevice, text);
  EXPECT_STREQ(text, "");
}

// The version is set after the rig is constructed, because DrumRig's constructor resets it to
// 2400; build must come after it.
TEST(DrumSettings, TheCompanionHostReadsItsDeviceSettings) {
  DrumRig rig;
  rig.store->writeString(kSettingsKey, "AudioDevice", "Card A (hw:0,0)");
  rig.store->writeString(kSettingsKey, "MidiDevice", "Keys (hw:1,0)");
  rig.store->writeDword(kSettingsKey, "SampleRate", 96000);
  rig.store->writeDword(kSettingsKey, "BufferSize", 256);
  testing::TestHost::version = kCompanionHostVersion;
  rig.build(OutputMode::MultiOutput);
  EXPECT_TRUE(rig.drums->companionHost());
  EXPECT_EQ(rig.drums->getParameter(kParamSampleRateSetting), 96000.0f);
  EXPECT_EQ(rig.drums->getParameter(kParamBufferSizeSetting), 256.0f);
  char text[256];
  rig.drums->getParameterDisplay(kParamAudioDevice, text);
  EXPECT_STREQ(text, "Card A (hw:0,0)");
  rig.drums->getParameterDisplay(kParamMidiDevice, text);
  EXPECT_STREQ(text, "Keys (hw:1,0)");
}

// ChannelNumber 77 is no track mode, so the run starts with 12 tracks. setPendingTrackCount leaves
// the running count unchanged, but close writes it, and the next build reads 8.
TEST(DrumSettings, CloseWritesEveryValueAndTheNewTrackCountTakesEffectNextTime) {
  DrumRig rig;
  rig.store->writeDword(kSettingsKey, "ChannelNumber", 77);  // no such mode: 12
  rig.build();
  EXPECT_EQ(rig.drums->trackCount(), 12);
  rig.drums->setPendingTrackCount(8);
  rig.drums->midiOptions().trackKeys[2] = 40.0f;
  rig.drums->setMasterLevel(100.0f);
  // close writes the store, and the machine is destroyed before the store is read. The store
  // survives because the rig holds its shared pointer.
  rig.drums->close();
  rig.drums.reset();

  const os::SettingsStore& store = *rig.store;
  EXPECT_EQ(store.readString(kSettingsKey, "PluginName"), "PulsorDrums");
  EXPECT_EQ(store.readDword(kSettingsKey, "ChannelNumber"), 8u);
  EXPECT_EQ(store.readDword(kSettingsKey, "MasterLevel"), 100u);
  EXPECT_EQ(store.readDword(kSettingsKey, "TrackKey2"), 40u);
  EXPECT_EQ(store.readDword(kSettingsKey, "TrackKey15"), 51u);
  EXPECT_EQ(store.readDword(kSettingsKey, "MuteMidiKey"), 0u);
  // The default of -1 is written back as its unsigned bit pattern.
  EXPECT_EQ(store.readDword(kSettingsKey, "PatternTriggerMidiKey"), 0xFFFFFFFFu);
  EXPECT_EQ(store.readDword(kSettingsKey, "Tooltips"), 0u);
  EXPECT_EQ(store.readString(kSettingsKey, "EffectPath"), kDefaultEffectFolder);
  EXPECT_FALSE(store.readString(kSettingsKey, "AudioDevice").has_value());  // companion host only
  EXPECT_FALSE(store.readDword(kSettingsKey, "SampleRate").has_value());

  // The second build reads the same store, so it is no longer a first run.
  rig.build();
  EXPECT_FALSE(rig.drums->firstRun());
  EXPECT_EQ(rig.drums->trackCount(), 8);
  char name[256];
  // With 8 tracks, parameter 160 has an empty name, which shows that the smaller count took
  // effect.
  rig.drums->getParameterName(160, name);
  EXPECT_STREQ(name, "");
}

// Each case builds a fresh rig, so only one stored value is read at a time. For example,
// ReceiveMidiChannel 16 is kept while 1000 or 0xFFFFFFFE falls back to 0, and KnobBehaviorMode 2
// is kept while 3 falls back to 0.
TEST(DrumSettings, StoredNumbersOutsideTheirRangeReadAsTheDefault) {
  struct Case {
    const char* name;
    uint32_t stored;
    // The member pointer selects which field of the snapshot is compared.
    int DrumSettings::*field;
    int expected;
  } cases[] = {{"CurrentProgram", 0xFFFFFFFFu, &DrumSettings::currentProgram, 0},
               {"CurrentProgram", 1000000, &DrumSettings::currentProgram, 0},  // no such program
               {"ReceiveMidiChannel", 0xFFFFFFFEu, &DrumSettings::receiveMidiChannel, 0},
               {"ReceiveMidiChannel", 1000, &DrumSettings::receiveMidiChannel, 0},
               {"ReceiveMidiChannel", 16, &DrumSettings::receiveMidiChannel, 16},
               {"MasterLevel", 128, &DrumSettings::masterLevel, 127},
               {"EnableMidiProgramChange", 7, &DrumSettings::enableMidiProgramChange, 1},
               {"KnobBehaviorMode", 3, &DrumSettings::knobBehaviorMode, 0},
               {"KnobBehaviorMode", 2, &DrumSettings::knobBehaviorMode, 2},
               {"Autoscroll", 0xFFFFFFFFu, &DrumSettings::autoscroll, 1},
               {"StepAndVumeter", 2, &DrumSettings::stepAndVumeter, 1},
               {"Tooltips", 0x80000000u, &DrumSettings::tooltips, 0}};
  for (const Case& c : cases) {
    // Labels any failure with the key and the stored value.
    SCOPED_TRACE(::testing::Message() << c.name << " " << c.stored);
    DrumRig rig;
    rig.store->writeDword(kSettingsKey, c.name, c.stored);
    rig.build();
    EXPECT_EQ(rig.drums->settingsSnapshot().*c.field, c.expected);
  }
  // One rig checks, as the companion host, values that are not snapshot fields.
  DrumRig rig;
  rig.store->writeDword(kSettingsKey, "TrackKey3", 300);
  rig.store->writeDword(kSettingsKey, "ReceiveMidiChannel", 1000);
  rig.store->writeDword(kSettingsKey, "SampleRate", 12345);
  rig.store->writeDword(kSettingsKey, "BufferSize", 100);
  testing::TestHost::version = kCompanionHostVersion;
  rig.build();
  // 300 is outside the key range, so track 3 keeps its default of 36 + 3.
  EXPECT_EQ(rig.drums->settingsSnapshot().trackKeys[3], 39);
  EXPECT_EQ(rig.drums->midiOptions().receiveChannel.load(), 0);  // MIDI is heard on every channel
  // The companion host also rejects a sample rate of 12345 and a buffer size of 100, using 44100
  // and 1024 instead.
  EXPECT_EQ(rig.drums->getParameter(kParamSampleRateSetting), 44100.0f);
  EXPECT_EQ(rig.drums->getParameter(kParamBufferSizeSetting), 1024.0f);
}

}  // namespace
}  // namespace vemo::drum
