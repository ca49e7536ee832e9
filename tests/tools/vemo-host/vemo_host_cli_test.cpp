// vemo-host as a user runs it: exit codes and messages for every kind of bad
// input, and an effect run over a WAV file end to end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/shared_library.h"
#include "platform/os/utf8_path.h"
#include "tests/tools/vemo-host/command_run.h"
#include "tools/wavio/wav_reader.h"
#include "tools/wavio/wav_writer.h"

namespace {

using vemo_host_test::Arguments;
using vemo_host_test::CommandRun;
using vemo_host_test::commandText;
using vemo_host_test::kPluginFile;
using vemo_host_test::run;

class VemoHostCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Per process: the test runner may run the cases in parallel processes.
    folder = testing::TempDir() + "vemo-host-cli-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
    // Two channels of 1000 frames at 48 kHz, each held at a constant level, so any sample shows
    // the gain that was applied.
    wavio::WavAudio audio;
    audio.sampleRate = 48000;
    audio.channels.assign(2, std::vector<float>(1000));
    for (size_t i = 0; i < 1000; ++i) {
      audio.channels[0][i] = 0.5f;
      audio.channels[1][i] = -0.25f;
    }
    ASSERT_TRUE(wavio::writeWavFile(folder + "in.wav", audio, wavio::WavSampleFormat::Pcm16).ok());
    // junk.wav begins with RIFF but holds no WAV data, and text.so is plain text under a library
    // name. Both feed the failure cases below.
    std::ofstream(folder + "junk.wav") << "RIFF but not really";
    std::ofstream(folder + "text.so") << "not a library";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder;
};

TEST_F(VemoHostCli, InfoShowsIdentityParametersAndPrograms) {
  // Each fragment is looked for anywhere in the output, in any order.
  const CommandRun info = run({"info", TEST_GAIN_PLUGIN});
  ASSERT_EQ(info.exitCode, 0) << info.output;
  for (const char* expected :
       {"Effect:     Test Gain", "Vendor:     VEMO", "Unique ID:  VtGn", "Category:   Effect",
        "Outputs:    4", "Flags:      CanReplacing ProgramChunks", "0  Gain = 0.00 dB",
        "1  Quiet"}) {
    EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;
  }
}

TEST_F(VemoHostCli, ProcessRunsTheEffectOverTheFile) {
  const std::string out = folder + "out.wav";
  // --program 1 picks "Quiet", which info lists as program 1. --block 100 splits the 1000 frames
  // into ten blocks.
  const CommandRun process = run(
      {"process", TEST_GAIN_PLUGIN, folder + "in.wav", out, "--program", "1", "--block", "100"});
  ASSERT_EQ(process.exitCode, 0) << process.output;
  EXPECT_NE(process.output.find("real-time factor"), std::string::npos);
  const wavio::WavReadResult result = wavio::readWavFile(out);
  ASSERT_TRUE(result.ok()) << result.error;
  // The sample rate, channel count and length all pass through unchanged from in.wav.
  EXPECT_EQ(result.audio.sampleRate, 48000u);
  ASSERT_EQ(result.audio.channels.size(), 2u);
  ASSERT_EQ(result.audio.frameCount(), 1000u);
  // 0.5 on the left channel becomes 0.25 on the last frame, and -0.25 on the right becomes -0.125
  // on the first.
  EXPECT_FLOAT_EQ(result.audio.channels[0][999], 0.25f);  // program "Quiet" halves
  EXPECT_FLOAT_EQ(result.audio.channels[1][0], -0.125f);
}

// Every file the user names may lie in folders named beyond ASCII (on
// Windows the ANSI code page cannot hold such names): the plug-in, the input
// and the output alike.
TEST_F(VemoHostCli, FileNamesBeyondAsciiAreFoundAndWritten) {
  namespace fs = std::filesystem;
  using vemo::os::pathFromUtf8;
  // Names are kept as UTF-8 strings for vemo-host's arguments and turned into paths by
  // pathFromUtf8 for the filesystem calls, so both reach the same files.
  const std::string place = folder + "Plug-ins \xe9\x9f\xb3 \xc3\xa9/";
  fs::create_directories(pathFromUtf8(place));
  // The copy keeps the platform's shared-library extension after its new name.
  const std::string plugin =
      place + "G\xc3\xa4in" + std::string(vemo::os::SharedLibrary::extension());
  const std::string in = place + "\xc3\xafn \xe2\x99\xaa.wav";
  const std::string out = place + "\xc3\xb6ut.wav";
  fs::copy_file(pathFromUtf8(TEST_GAIN_PLUGIN), pathFromUtf8(plugin));
  fs::copy_file(pathFromUtf8(folder + "in.wav"), pathFromUtf8(in));

  const CommandRun info = run({"info", plugin});
  EXPECT_EQ(info.exitCode, 0) << info.output;
  EXPECT_NE(info.output.find("Test Gain"), std::string::npos) << info.output;
  const CommandRun process = run({"process", plugin, in, out, "--program", "1"});
  ASSERT_EQ(process.exitCode, 0) << process.output;
  // readWavFile is given the converted path, not the UTF-8 string.
  const wavio::WavReadResult result = wavio::readWavFile(pathFromUtf8(out));
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.audio.frameCount(), 1000u);
}

TEST_F(VemoHostCli, BadInputGivesAMessageAndANonZeroExit) {
  const std::string plugin = TEST_GAIN_PLUGIN;
  const std::string in = folder + "in.wav";
  const std::string out = folder + "never.wav";
  // Exit 2 marks a bad command line, including parameter values, indexes and program numbers the
  // gain does not have. Exit 3 marks a plug-in file that is missing, not a library, lacks the VST
  // magic or has no entry point. Exit 4 marks a WAV that cannot be read or written.
  const struct {
    Arguments arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      {{}, 2, "no command"},
      {{"frobnicate", "x"}, 2, "unknown command"},
      {{"info"}, 2, "exactly one " + kPluginFile + " or PROGRAM.fxp"},
      {{"process", plugin, in}, 2, "needs " + kPluginFile + " IN.wav OUT.wav"},
      {{"process", plugin, in, out, "--block", "0"}, 2, "bad block size"},
      {{"process", plugin, in, out, "--param", "0=2"}, 2, "bad parameter"},
      {{"process", plugin, in, out, "--param", "5=0.5"}, 2, "parameter 5 is outside"},
      {{"process", plugin, in, out, "--program", "9"}, 2, "program 9 is outside"},
      {{"process", plugin, in, out, "--bogus", "1"}, 2, "unknown option"},
      {{"info", folder + "no-such-folder/Plugin.so"}, 3, "no plug-in file"},
      {{"info", folder + "text.so"}, 3, "not a loadable library"},
      {{"info", BAD_MAGIC_PLUGIN}, 3, "without the VST magic"},
      {{"info", NO_ENTRY_PLUGIN}, 3, "neither VSTPluginMain nor main"},
      {{"process", plugin, folder + "junk.wav", out}, 4, "cannot read"},
      {{"process", plugin, folder + "missing.wav", out}, 4, "cannot read"},
      {{"process", plugin, in, folder + "no-such-folder/out.wav"}, 4, "cannot write"},
  };
  for (const auto& c : cases) {
    const CommandRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << commandText(c.arguments) << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << commandText(c.arguments) << "\n"
                                                                << result.output;
  }
  // Every case failed before writing, so never.wav must not exist.
  EXPECT_FALSE(std::filesystem::exists(folder + "never.wav"));
}

}  // namespace
