// Loads plug-in libraries through the host side exactly as a workstation
// does and drives them through the interface.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/os/shared_library.h"
#include "platform/os/utf8_path.h"
#include "platform/vst/hosted_plugin.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace vst;

// A host that records what plug-ins ask of it.
class RecordingHost : public HostContext {
 public:
  // The version defaults to kVstVersion. Passing 0 makes this host answer audioMasterVersion with
  // 0, which the load test below uses to see the entry refuse to build an effect.
  explicit RecordingHost(intptr_t version = kVstVersion) : version_(version) {}

  // Every call is logged before it is answered, so calls made while a library is still loading are
  // kept in order too. Version queries get version_, time queries get the address of the member
  // time, and every other opcode gets 0.
  intptr_t onHostCall(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*,
                      float opt) override {
    calls.push_back({effect, opcode, index, opt});
    if (opcode == audioMasterVersion) return version_;
    // The pointer is to this host's own time, so it stays valid as long as the host. A plug-in
    // reading it sees an all-zero VstTimeInfo unless a test fills fields in.
    if (opcode == audioMasterGetTime) return reinterpret_cast<intptr_t>(&time);
    return 0;
  }

  // Only the effect, opcode, index and opt of a call are kept; the value and pointer arguments are
  // dropped.
  struct Call {
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    float opt;
  };
  std::vector<Call> calls;
  VstTimeInfo time{};

 private:
  intptr_t version_;
};

// Each test loads TEST_GAIN_PLUGIN afresh and runs open, sample rate, block size and resume before
// any processing. Because ASSERT_EQ in SetUp stops the test on a failed load, the test bodies can
// dereference plugin without a check.
class TestGainHost : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadResult result = HostedPlugin::load(TEST_GAIN_PLUGIN, host);
    ASSERT_EQ(result.status, LoadStatus::Loaded) << result.message;
    plugin = std::move(result.plugin);
    plugin->open();
    plugin->setSampleRate(48000.0f);
    plugin->setBlockSize(64);
    plugin->resume();
  }

  // Runs one block of a constant input through the plug-in; returns its four outputs.
  std::vector<std::vector<float>> process(float left, float right, int frames = 64) {
    std::vector<float> inL(frames, left), inR(frames, right);
    // Each output is prefilled with -99, so a channel the plug-in never writes shows up as -99
    // rather than as a plausible sample.
    std::vector<std::vector<float>> out(4, std::vector<float>(frames, -99.0f));
    float* inputs[] = {inL.data(), inR.data()};
    // There are four output pointers because this plug-in declares four outputs: the gain pair
    // first, then the dry pair.
    float* outputs[] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    plugin->processReplacing(inputs, outputs, frames);
    return out;
  }

  RecordingHost host;
  std::unique_ptr<HostedPlugin> plugin;
};

TEST_F(TestGainHost, AnswersItsIdentity) {
  EXPECT_EQ(plugin->effectName(), "Test Gain");
  EXPECT_EQ(plugin->vendorString(), "VEMO");
  EXPECT_EQ(plugin->productString(), "VEMO Test Gain");
  EXPECT_EQ(plugin->vendorVersion(), 3);
  EXPECT_EQ(plugin->version(), 3);
  EXPECT_EQ(plugin->vstVersion(), 2400);
  EXPECT_EQ(plugin->uniqueId(), fourCharCode("VtGn"));
  EXPECT_EQ(plugin->category(), kPlugCategEffect);
  EXPECT_EQ(plugin->numInputs(), 2);
  EXPECT_EQ(plugin->numOutputs(), 4);
  EXPECT_EQ(plugin->numParams(), 1);
  EXPECT_EQ(plugin->numPrograms(), 2);
  // The flags are compared exactly, so any extra flag set by the plug-in fails this line.
  EXPECT_EQ(plugin->flags(), effFlagsCanReplacing | effFlagsProgramChunks);
  EXPECT_EQ(plugin->initialDelay(), 0);
}

TEST_F(TestGainHost, ProcessesReplacingWithTheProgramGain) {
  auto out = process(0.25f, -0.5f);
  for (int i = 0; i < 64; ++i) {
    ASSERT_FLOAT_EQ(out[0][i], 0.25f);  // program "Unity": gain 1
    ASSERT_FLOAT_EQ(out[1][i], -0.5f);
    ASSERT_FLOAT_EQ(out[2][i], 0.25f);  // dry pair
    ASSERT_FLOAT_EQ(out[3][i], -0.5f);
  }
  // The parameter maps linearly to a gain of 2 x value, so 1.0 gives gain 2 and a 0.25 input comes
  // out as 0.5.
  plugin->setParameter(0, 1.0f);  // gain 2
  out = process(0.25f, -0.5f);
  EXPECT_FLOAT_EQ(out[0][10], 0.5f);
  EXPECT_FLOAT_EQ(out[1][10], -1.0f);
}

TEST_F(TestGainHost, ParametersHaveNameLabelDisplayAndValue) {
  EXPECT_EQ(plugin->parameterName(0), "Gain");
  EXPECT_EQ(plugin->parameterLabel(0), "dB");
  EXPECT_TRUE(plugin->canBeAutomated(0));
  // These cases follow gain = 2 x value, shown in dB. For example, 0.25 gives gain 0.5, and 20
  // log10(0.5) = -6.02. A value of 0 gives gain 0, shown as -inf.
  const struct {
    float value;
    const char* display;
  } cases[] = {{0.5f, "0.00"}, {0.25f, "-6.02"}, {1.0f, "6.02"}, {0.0f, "-inf"}};
  for (const auto& c : cases) {
    plugin->setParameter(0, c.value);
    EXPECT_FLOAT_EQ(plugin->getParameter(0), c.value);
    EXPECT_EQ(plugin->parameterDisplay(0), c.display) << c.value;
  }
  // Index 1 lies beyond the single parameter, so it reads as an empty name and 0.
  EXPECT_EQ(plugin->parameterName(1), "");
  EXPECT_FLOAT_EQ(plugin->getParameter(1), 0.0f);
}

TEST_F(TestGainHost, ProgramsSwitchAndRename) {
  std::string name;
  ASSERT_TRUE(plugin->programNameIndexed(0, name));
  EXPECT_EQ(name, "Unity");
  ASSERT_TRUE(plugin->programNameIndexed(1, name));
  EXPECT_EQ(name, "Quiet");
  // There are two programs, so index 2 is out of range and the call answers false.
  EXPECT_FALSE(plugin->programNameIndexed(2, name));

  plugin->setProgram(1);
  EXPECT_EQ(plugin->program(), 1);
  EXPECT_EQ(plugin->programName(), "Quiet");
  EXPECT_FLOAT_EQ(process(1.0f, 1.0f)[0][0], 0.5f);

  plugin->setProgram(7);  // beyond the programs: ignored by the base dispatcher
  EXPECT_EQ(plugin->program(), 1);

  // The stored name keeps only its first 23 characters.
  plugin->setProgramName("A name longer than twenty-four characters");
  EXPECT_EQ(plugin->programName(), "A name longer than twen");
}

// The program chunk is one 4-byte parameter. The bank is 2 programs x 28 bytes, and each 28 is 24
// bytes of name plus 4 bytes of parameter.
TEST_F(TestGainHost, ChunksRoundTripAndWrongSizesAreRefused) {
  plugin->setParameter(0, 0.75f);
  const auto programBytes = plugin->getChunk(true);
  const std::vector<uint8_t> program(programBytes.begin(), programBytes.end());
  ASSERT_EQ(program.size(), 4u);
  const auto bankBytes = plugin->getChunk(false);
  const std::vector<uint8_t> bank(bankBytes.begin(), bankBytes.end());
  ASSERT_EQ(bank.size(), 2u * 28u);

  plugin->setParameter(0, 0.1f);
  plugin->setProgram(1);
  plugin->setProgramName("Changed");
  // Loading the bank while program 1 is current overwrites the "Changed" name with the saved
  // "Quiet". It also restores program 0's value of 0.75.
  ASSERT_TRUE(plugin->setChunk(bank, false));
  EXPECT_EQ(plugin->programName(), "Quiet");
  plugin->setProgram(0);
  EXPECT_FLOAT_EQ(plugin->getParameter(0), 0.75f);

  plugin->setParameter(0, 0.2f);
  // A program chunk applies to the current program only, here program 0.
  ASSERT_TRUE(plugin->setChunk(program, true));
  EXPECT_FLOAT_EQ(plugin->getParameter(0), 0.75f);

  const std::vector<uint8_t> shortProgram(program.begin(), program.end() - 1);
  // One trailing byte too many is enough for the bank to be refused.
  const std::vector<uint8_t> longBank = [&] {
    auto bytes = bank;
    bytes.push_back(0);
    return bytes;
  }();
  plugin->setParameter(0, 0.3f);
  EXPECT_FALSE(plugin->setChunk(shortProgram, true));
  EXPECT_FALSE(plugin->setChunk(longBank, false));
  EXPECT_FALSE(plugin->setChunk({}, true));
  // Refused chunks leave the state untouched: the 0.3 set just before and the program name both
  // survive.
  EXPECT_FLOAT_EQ(plugin->getParameter(0), 0.3f);
  EXPECT_EQ(plugin->programName(), "Unity");
}

TEST_F(TestGainHost, MidiProgramChangeTakesEffectInTheNextBlock) {
  // A note-on comes first, then a program change to program 1 at frame offset 3. processEvents
  // answers 1 for this list, and the very next processed block already runs at the "Quiet" gain of
  // 0.5.
  VstMidiEvent note{
      kVstMidiType, sizeof(VstMidiEvent), 0, 0, 0, 0, {'\x90', 60, 100, 0}, 0, 0, 0, 0};
  VstMidiEvent change{
      kVstMidiType, sizeof(VstMidiEvent), 3, 0, 0, 0, {'\xC0', 1, 0, 0}, 0, 0, 0, 0};
  VstEvents events{};
  events.numEvents = 2;
  events.events[0] = reinterpret_cast<VstEvent*>(&note);
  events.events[1] = reinterpret_cast<VstEvent*>(&change);
  EXPECT_EQ(plugin->processEvents(&events), 1);
  EXPECT_FLOAT_EQ(process(1.0f, 1.0f)[0][0], 0.5f);
  EXPECT_EQ(plugin->program(), 1);
}

TEST_F(TestGainHost, CanDoAndPins) {
  // canDo answers 1 for a supported capability and -1 for one the plug-in declines.
  EXPECT_EQ(plugin->canDo("receiveVstEvents"), 1);
  EXPECT_EQ(plugin->canDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(plugin->canDo("offline"), -1);

  const struct {
    const char* label;
    const char* shortLabel;
    int32_t flags;
  } expected[] = {{"Gain", "L", kVstPinIsActive | kVstPinIsStereo},
                  {"Gain", "R", kVstPinIsActive},
                  {"Dry", "L", kVstPinIsActive | kVstPinIsStereo},
                  {"Dry", "R", kVstPinIsActive}};
  for (int i = 0; i < 4; ++i) {
    VstPinProperties pin;
    ASSERT_TRUE(plugin->outputProperties(i, pin)) << i;
    EXPECT_STREQ(pin.label, expected[i].label);
    EXPECT_STREQ(pin.shortLabel, expected[i].shortLabel);
    EXPECT_EQ(pin.flags, expected[i].flags);
  }
  VstPinProperties pin;
  EXPECT_FALSE(plugin->outputProperties(4, pin));
  // This plug-in answers no input pin properties, even for index 0.
  EXPECT_FALSE(plugin->inputProperties(0, pin));
}

TEST_F(TestGainHost, ConstructionAskedTheHostForItsVersion) {
  ASSERT_FALSE(host.calls.empty());
  // The first recorded call is the version query, made with a null effect pointer.
  EXPECT_EQ(host.calls.front().opcode, audioMasterVersion);
  EXPECT_EQ(host.calls.front().effect, nullptr);
}

TEST_F(TestGainHost, CloseAndReloadInOneProcess) {
  // Destroying the first instance before loading again checks that the same library can be opened
  // a second time in one process with the same host.
  plugin.reset();
  LoadResult again = HostedPlugin::load(TEST_GAIN_PLUGIN, host);
  ASSERT_EQ(again.status, LoadStatus::Loaded);
  EXPECT_EQ(again.plugin->effectName(), "Test Gain");
}

TEST(HostedPluginLoad, AHostAnsweringVersionZeroGetsNoEffect) {
  RecordingHost oldHost(0);
  LoadResult result = HostedPlugin::load(TEST_GAIN_PLUGIN, oldHost);
  EXPECT_EQ(result.status, LoadStatus::EntryRefused);
  EXPECT_EQ(result.plugin, nullptr);
}

TEST(HostedPluginLoad, FallsBackToTheLegacyEntryName) {
  RecordingHost host;
  LoadResult result = HostedPlugin::load(LEGACY_ENTRY_PLUGIN, host);
  ASSERT_EQ(result.status, LoadStatus::Loaded) << result.message;
  EXPECT_EQ(result.plugin->effectName(), "Legacy Entry");
  EXPECT_EQ(result.plugin->uniqueId(), fourCharCode("Lgcy"));
}

// A library loads from any path of this system as a user's folders name it:
// on Windows a drive path with '\\' separators, and names beyond ASCII (which
// the ANSI code page cannot hold) on both.
TEST(HostedPluginLoad, LoadsFromAnyPathOfThisSystem) {
  namespace fs = std::filesystem;
  using vemo::os::pathFromUtf8;
  // pathFromUtf8 turns the UTF-8 names into native paths. make_preferred switches to the native
  // separator, and utf8FromPath gives back the UTF-8 string that load takes.
  const vemo::support::TemporaryFolder root("vemo-hosted-path");
  const fs::path folder = root.path() / pathFromUtf8("Plug-ins \xe9\x9f\xb3 \xc3\xa9");
  fs::create_directories(folder);
  const fs::path library =
      folder / pathFromUtf8("G\xc3\xa4in" + std::string(vemo::os::SharedLibrary::extension()));
  fs::copy_file(pathFromUtf8(TEST_GAIN_PLUGIN), library);
  const std::string path = vemo::os::utf8FromPath(fs::absolute(library).make_preferred());
  RecordingHost host;
  LoadResult result = HostedPlugin::load(path, host);
  ASSERT_EQ(result.status, LoadStatus::Loaded) << path << ": " << result.message;
  EXPECT_EQ(result.plugin->effectName(), "Test Gain");
}

TEST(HostedPluginLoad, RefusesWhatIsNotAPlugin) {
  // The file exists and has a library-like extension but holds only text, so it must fail as
  // NotALibrary rather than as FileMissing.
  const std::string textFile = testing::TempDir() + "not-a-plugin.so";
  std::ofstream(textFile) << "hello";
  const struct {
    const char* path;
    LoadStatus status;
  } cases[] = {
      {"/nonexistent/folder/Plugin.so", LoadStatus::FileMissing},
      {textFile.c_str(), LoadStatus::NotALibrary},
      {NO_ENTRY_PLUGIN, LoadStatus::NoEntryPoint},
      {BAD_MAGIC_PLUGIN, LoadStatus::BadMagic},
  };
  // Each failure must give its own status, a null plugin and a non-empty message.
  for (const auto& c : cases) {
    RecordingHost host;
    LoadResult result = HostedPlugin::load(c.path, host);
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(result.plugin, nullptr);
    EXPECT_FALSE(result.message.empty());
  }
}

}  // namespace
