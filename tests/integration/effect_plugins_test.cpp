// The effect deliverables loaded as a workstation loads them: identity,
// parameters, factory programs, chunks, user banks in the settings store and
// MIDI program changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/byte_writer.h"
#include "common/fx_file.h"
#include "platform/os/settings_store_factory.h"
#include "platform/os/special_folders.h"
#include "platform/vst/hosted_plugin.h"
#include "tests/support/scratch_user.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace vst;

// Answers only the version query; every other host call gets 0.
class PlainHost : public HostContext {
 public:
  intptr_t onHostCall(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) override {
    return opcode == audioMasterVersion ? kVstVersion : 0;
  }
};

// Every test starts from an empty settings store of its own.
class EffectPlugins : public ::testing::Test {
 protected:
  // Same sequence as the other suites. A failed load records a non-fatal failure and returns null,
  // so callers assert on the result.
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

  void storeUserBank(const std::string& product, const std::vector<uint8_t>& bank) {
    const auto store = vemo::os::openUserSettingsStore(vemo::os::SpecialFolders());
    // Written as a binary value named product_UserBank under software\product\Data. Tests store it
    // first and load the plug-in after.
    ASSERT_TRUE(store->writeBinary("software\\" + product + "\\Data", product + "_UserBank", bank));
  }

  vemo::support::TemporaryFolder home{"effect-user"};
  vemo::support::ScratchUser user{home.path()};
  PlainHost host;
};

// Collects each program name by index without changing the current program. An index that is
// refused still adds an empty name.
std::vector<std::string> programNames(const HostedPlugin& plugin) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
    std::string name;
    EXPECT_TRUE(plugin.programNameIndexed(i, name));
    names.push_back(name);
  }
  return names;
}

TEST_F(EffectPlugins, FilterAnswersItsIdentityParametersAndFactoryPrograms) {
  auto filter = load(FILTER_PLUGIN);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->effectName(), "Filter (1.2)");
  EXPECT_EQ(filter->vendorString(), "VEMO");
  EXPECT_EQ(filter->productString(), "VEMO Filter");
  EXPECT_EQ(filter->uniqueId(), fourCharCode("96r5"));
  EXPECT_EQ(filter->vendorVersion(), 1);
  EXPECT_EQ(filter->category(), kPlugCategEffect);
  EXPECT_EQ(filter->numInputs(), 2);
  EXPECT_EQ(filter->numOutputs(), 2);
  EXPECT_EQ(filter->numParams(), 16);
  EXPECT_EQ(filter->numPrograms(), 16);
  EXPECT_EQ(filter->initialDelay(), 0);
  // A build without the GUI kit's window backend (Windows for now) makes the
  // effects without their editors.
  const int32_t editor = VEMO_EDITORS_BUILT ? effFlagsHasEditor : 0;
  EXPECT_EQ(filter->flags(), editor | effFlagsCanReplacing | effFlagsProgramChunks);

  const char* names[] = {"FilterType", "FilterFrequency", "FilterQ",  "LfoFrequency", "LfoQ",
                         "EnvAttack",  "EnvRelease",      "EnvDepth", "EnvStep",      "LfoWave",
                         "LfoRate",    "LfoDepth",        "LfoSync",  "Mix",          "Level",
                         "LfoLevel"};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(filter->parameterName(i), names[i]);
    EXPECT_EQ(filter->parameterLabel(i), "");
  }
  // Slot 15 has no factory program and reads "-".
  const std::vector<std::string> programs = programNames(*filter);
  EXPECT_EQ(programs[0], "Random");
  EXPECT_EQ(programs[1], "Wah Wah");
  EXPECT_EQ(programs[4], "Synth");
  EXPECT_EQ(programs[15], "-");
  // Program 0 is in force: "Random" has band-pass, LFO on, EnvStep "1/2".
  EXPECT_EQ(filter->parameterDisplay(0), "Band Pass");
  EXPECT_EQ(filter->parameterDisplay(3), "on");
  EXPECT_EQ(filter->parameterDisplay(8), "1/2");

  const struct {
    int index;
    float value;
    const char* display;
  } displays[] = {
      {8, 1.0f, "1/16"}, {10, 0.0f, "25.00s"}, {13, 0.0f, "-1.00"}, {14, 1.0f, "15.0dB"}};
  for (const auto& d : displays) {
    filter->setParameter(d.index, d.value);
    EXPECT_EQ(filter->parameterDisplay(d.index), d.display) << d.index;
  }
  EXPECT_FLOAT_EQ(filter->getParameter(8), 1.0f);  // stored step 5, answered as 5 / 5
}

TEST_F(EffectPlugins, OverdriveStartsWithFreshPrograms) {
  auto overdrive = load(OVERDRIVE_PLUGIN);
  ASSERT_NE(overdrive, nullptr);
  EXPECT_EQ(overdrive->effectName(), "OverDrive (1.1)");
  EXPECT_EQ(overdrive->productString(), "VEMO Overdrive");
  EXPECT_EQ(overdrive->uniqueId(), fourCharCode("31r4"));
  EXPECT_EQ(overdrive->numParams(), 6);
  // Every Overdrive slot starts named "-"; there are no factory names.
  for (const std::string& name : programNames(*overdrive)) EXPECT_EQ(name, "-");
  EXPECT_EQ(overdrive->parameterName(0), "OverDrive");
  EXPECT_EQ(overdrive->parameterDisplay(0), "50%");
  EXPECT_EQ(overdrive->parameterDisplay(4), "1.00");
}

// A program chunk is 4 bytes per parameter. A bank chunk is 16 programs, each a 24-byte name plus
// its parameters. Filter's 16 parameters give 64 and 16 × (24 + 64) = 1408 bytes; Overdrive's 6
// give 24 and 16 × 48 = 768.
TEST_F(EffectPlugins, ChunksRoundTripAndWrongSizesChangeNothing) {
  for (const char* path : {FILTER_PLUGIN, OVERDRIVE_PLUGIN}) {
    auto effect = load(path);
    ASSERT_NE(effect, nullptr);
    const int32_t params = effect->numParams();
    // (i % 5) / 5 cycles through 0, 0.2, 0.4, 0.6 and 0.8.
    for (int i = 0; i < params; ++i) effect->setParameter(i, (i % 5) / 5.0f);
    const auto program = effect->getChunk(true);
    const std::vector<uint8_t> programBytes(program.begin(), program.end());
    ASSERT_EQ(programBytes.size(), static_cast<size_t>(4 * params)) << path;
    const auto bank = effect->getChunk(false);
    const std::vector<uint8_t> bankBytes(bank.begin(), bank.end());
    ASSERT_EQ(bankBytes.size(), static_cast<size_t>(16 * (24 + 4 * params))) << path;

    auto fresh = load(path);
    std::vector<float> before;
    for (int i = 0; i < params; ++i) before.push_back(fresh->getParameter(i));
    std::vector<uint8_t> tooLong = programBytes;
    tooLong.push_back(0);
    // A chunk one byte short or long is refused in either mode. The parameters afterwards must
    // match the ones recorded before.
    EXPECT_FALSE(fresh->setChunk({programBytes.data(), programBytes.size() - 1}, true));
    EXPECT_FALSE(fresh->setChunk(tooLong, true));
    EXPECT_FALSE(fresh->setChunk({bankBytes.data(), bankBytes.size() - 1}, false));
    for (int i = 0; i < params; ++i)
      EXPECT_EQ(fresh->getParameter(i), before[i]) << path << " " << i;

    ASSERT_TRUE(fresh->setChunk(programBytes, true));
    for (int i = 0; i < params; ++i)
      EXPECT_FLOAT_EQ(fresh->getParameter(i), effect->getParameter(i)) << path;
    // Program 3 is renamed on the fresh instance and its bank is loaded into the first, showing
    // that a bank chunk carries program names.
    fresh->setProgram(3);
    fresh->setProgramName("Mine");
    const auto changed = fresh->getChunk(false);
    const std::vector<uint8_t> changedBank(changed.begin(), changed.end());
    ASSERT_TRUE(effect->setChunk(changedBank, false));
    std::string name;
    effect->programNameIndexed(3, name);
    EXPECT_EQ(name, "Mine") << path;
  }
}

std::vector<uint8_t> filterBankChunk(const std::string& prefix) {
  // Builds a Filter bank chunk in the layout above. Each of the 16 programs has a 24-byte name,
  // the prefix plus its index, followed by 16 little-endian floats: 0.25 everywhere except 3.0 at
  // index 8.
  std::vector<uint8_t> chunk;
  vemo::ByteWriter writer(chunk);
  for (int p = 0; p < 16; ++p) {
    writer.writeText(prefix + std::to_string(p), 24);
    for (int i = 0; i < 16; ++i) writer.writeF32LE(i == 8 ? 3.0f : 0.25f);
  }
  return chunk;
}

TEST_F(EffectPlugins, UserBankInTheSettingsStoreReplacesThePrograms) {
  // Wraps the chunk in an fx bank header with the given ID and format version.
  const auto bank = [](int32_t id, int32_t version) {
    vemo::fx::Identity identity;
    identity.fxId = id;
    identity.formatVersion = version;
    return vemo::fx::buildChunkBank(identity, 16, filterBankChunk("User "));
  };
  // Only the Filter's own ID with format version 1 replaces the factory programs. The other two
  // cases leave program 0 named Random.
  const struct {
    const char* what;
    std::vector<uint8_t> value;
    const char* firstProgram;
  } cases[] = {
      {"chunk bank", bank(fourCharCode("96r5"), 1), "User 0"},
      {"foreign unique ID", bank(fourCharCode("31r4"), 1), "Random"},
      {"format version 2", bank(fourCharCode("96r5"), 2), "Random"},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same stored value and loads a new instance.
    storeUserBank("VEMO Filter", c.value);
    auto filter = load(FILTER_PLUGIN);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(programNames(*filter)[0], c.firstProgram) << c.what;
  }

  // A bank of parameter lists (FxBk) is applied program by program.
  std::vector<vemo::fx::ProgramValues> programs;
  // Sixteen programs of six values each, all 0.75, one value per Overdrive parameter.
  for (int p = 0; p < 16; ++p)
    programs.push_back({"List " + std::to_string(p), std::vector<float>(6, 0.75f)});
  vemo::fx::Identity overdriveId;
  overdriveId.fxId = fourCharCode("31r4");
  storeUserBank("VEMO Overdrive", vemo::fx::buildParamBank(overdriveId, programs));
  auto overdrive = load(OVERDRIVE_PLUGIN);
  ASSERT_NE(overdrive, nullptr);
  EXPECT_EQ(programNames(*overdrive)[15], "List 15");
  // The current program stays 0, so parameter 0 reads program 0's 0.75.
  EXPECT_EQ(overdrive->program(), 0);
  EXPECT_FLOAT_EQ(overdrive->getParameter(0), 0.75f);
}

TEST_F(EffectPlugins, MidiProgramChangeTakesEffectAtItsSample) {
  auto filter = load(FILTER_PLUGIN);
  ASSERT_NE(filter, nullptr);
  VstMidiEvent change{};
  change.type = kVstMidiType;
  change.byteSize = sizeof(VstMidiEvent);
  change.deltaFrames = 100;
  // Program change on MIDI channel 1, status 0xC0, due 100 frames after the start of the next
  // block.
  change.midiData[0] = static_cast<char>(0xC0);
  change.midiData[1] = 2;  // "Tremolo"
  VstEvents events{};
  events.numEvents = 1;
  events.events[0] = reinterpret_cast<VstEvent*>(&change);
  ASSERT_EQ(filter->processEvents(&events), 1);

  // Buffers of 99 frames, so the first block ends before the change falls due.
  std::vector<float> in(99, 0.1f), outL(99), outR(99);
  float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {outL.data(), outR.data()};
  filter->processReplacing(inputs, outputs, 99);  // samples 0..98: not yet
  EXPECT_EQ(filter->program(), 0);
  filter->processReplacing(inputs, outputs, 1);  // sample 99 = 0 + 100 - 1
  EXPECT_EQ(filter->program(), 2);
  EXPECT_EQ(filter->programName(), "Tremolo");
}

}  // namespace
