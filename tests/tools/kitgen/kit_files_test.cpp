// vemo-kitgen as the build runs it: the twelve files it writes, their format
// and levels, byte-identical reruns, and refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/command_run.h"
#include "tools/wavio/wav_reader.h"

namespace {

namespace fs = std::filesystem;

// The names kitgen must write; the first test requires the folder to hold exactly these entries,
// and the other tests loop over them.
const std::array<std::string, 12> kKitFiles = {
    "Kick.wav",    "Kick Deep.wav", "Snare.wav",    "Clap.wav", "Closed Hat.wav", "Open Hat.wav",
    "Tom Low.wav", "Tom Mid.wav",   "Tom High.wav", "Rim.wav",  "Cymbal.wav",     "Cowbell.wav"};

using vemo::support::CommandRun;
using vemo::support::commandText;
using Arguments = std::vector<std::string>;

// The program path comes from the VEMO_KITGEN macro and the test's arguments follow it, so an
// empty list runs the tool with no arguments at all.
CommandRun runKitgen(const Arguments& arguments) {
  Arguments command{VEMO_KITGEN};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return vemo::support::runCommand(command);
}

// A path that cannot be opened yields no bytes, which the rerun test catches through its empty
// check on the first run's files.
std::vector<char> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole suite shares one kitgen run: folder_ is where it wrote and run_ holds its exit code
// and output, so each test first asserts that run succeeded.
class KitFiles : public ::testing::Test {
 protected:
  // One run for the whole suite; the folder is nested so that it must be created.
  static void SetUpTestSuite() {
    // Per process: the test runner may run these cases in parallel processes.
    folder_ =
        fs::path(testing::TempDir()) / ("kitgen-files-" + std::to_string(getpid())) / "Samples";
    // Removes the per-process folder rather than just Samples, so files left by an earlier process
    // with the same pid cannot satisfy the exact-set check.
    fs::remove_all(folder_.parent_path());
    run_ = runKitgen({folder_.string()});
  }
  // Also removes the "again" folder, which the rerun test writes beside Samples.
  static void TearDownTestSuite() { fs::remove_all(folder_.parent_path()); }

  static fs::path folder_;
  static CommandRun run_;
};

fs::path KitFiles::folder_;
CommandRun KitFiles::run_;

TEST_F(KitFiles, WritesExactlyTheTwelveKitFilesAndListsThem) {
  ASSERT_EQ(run_.exitCode, 0) << run_.output;
  std::set<std::string> present;
  for (const auto& entry : fs::directory_iterator(folder_))
    present.insert(entry.path().filename().string());
  // Set equality fails on extra entries, subfolders included, as well as on missing files.
  EXPECT_EQ(present, std::set<std::string>(kKitFiles.begin(), kKitFiles.end()));
  for (const std::string& name : kKitFiles) {
    EXPECT_NE(run_.output.find(name), std::string::npos) << name << " not listed in\n"
                                                         << run_.output;
  }
}

TEST_F(KitFiles, EveryFileIsMono16BitAtPeakMinusOneDbEndingSilentWithoutDc) {
  ASSERT_EQ(run_.exitCode, 0) << run_.output;
  for (const std::string& name : kKitFiles) {
    SCOPED_TRACE(name);
    const wavio::WavReadResult read = wavio::readWavFile(folder_ / name);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_FALSE(read.stored.floatingPoint);
    EXPECT_FALSE(read.stored.extensible);
    EXPECT_EQ(read.stored.bitsPerSample, 16);
    EXPECT_EQ(read.audio.sampleRate, 44100u);
    ASSERT_EQ(read.audio.channels.size(), 1u);
    const std::vector<float>& samples = read.audio.channels[0];
    // 44100 / 50 = 882 samples, which is 20 ms at 44.1 kHz.
    ASSERT_GT(samples.size(), 44100u / 50);  // at least 20 ms

    double peak = 0, sum = 0;
    for (float x : samples) {
      peak = std::max(peak, static_cast<double>(std::abs(x)));
      sum += x;
    }
    // A peak of 1.0 is 0 dB and -1 dB is about 0.891. The half-decibel margin on each side absorbs
    // 16-bit rounding.
    const double peakDb = 20.0 * std::log10(peak);
    EXPECT_GE(peakDb, -1.5);
    EXPECT_LE(peakDb, -0.5);
    // A limit of 0.01 of full scale is -40 dB.
    EXPECT_LE(std::abs(samples.back()), 0.01f) << "the sound stops with a click";
    // The mean of all samples is the DC offset; for example, a constant 0.002 added to every
    // sample would sit right at the limit.
    EXPECT_LE(std::abs(sum / static_cast<double>(samples.size())), 0.002) << "DC offset";
  }
}

TEST_F(KitFiles, ASecondRunWritesTheSameBytes) {
  ASSERT_EQ(run_.exitCode, 0) << run_.output;
  // The second run writes beside Samples, inside the per-process folder, so the suite teardown
  // deletes it too.
  const fs::path again = folder_.parent_path() / "again";
  const CommandRun second = runKitgen({again.string()});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  for (const std::string& name : kKitFiles) {
    const std::vector<char> first = fileBytes(folder_ / name);
    EXPECT_FALSE(first.empty()) << name;
    // Whole files are compared, header included, so any byte that differs between runs fails.
    EXPECT_TRUE(first == fileBytes(again / name)) << name << " differs between runs";
  }
}

// Usage errors must exit with 2 and folder failures with 1, and each case must also print the
// given phrase.
TEST(KitgenCommand, RefusesMissingArgumentsAndFoldersItCannotCreate) {
  const fs::path base =
      fs::path(testing::TempDir()) / ("kitgen-refusals-" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base);
  // A regular file stands where a folder is asked for, and the fourth case puts it as the parent
  // of the requested folder, so creation fails both ways.
  std::ofstream(base / "plain-file") << "not a folder";
  const struct {
    Arguments arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{}, 2, "usage: vemo-kitgen OUTPUT_FOLDER"},
      {{"a", "b"}, 2, "usage: vemo-kitgen OUTPUT_FOLDER"},
      {{(base / "plain-file").string()}, 1, "cannot create the folder"},
      {{(base / "plain-file" / "Samples").string()}, 1, "cannot create the folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(commandText(c.arguments));
    const CommandRun run = runKitgen(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  fs::remove_all(base);
}

}  // namespace
