// WAV writing and the export arithmetic: the header bytes of both writers,
// a file written block by block, failures that leave nothing behind, the
// sample conversion and the export lengths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drum/files/audio_export.h"
#include "drum/files/riff_wav_writer.h"

namespace vemo::drum {
namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Uses a folder per process under the test temp directory, so the directory count below sees only
// this test's files.
std::string testFolder() {
  const std::string folder = ::testing::TempDir() + "riff-test-" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(RiffWav, HeaderBytesOfTheTwoWriters) {
  // The header is 46 bytes: RIFF size 46 (the file size less 8, with 8 data bytes), an 18-byte fmt
  // chunk ending in a zero extra-size word, PCM 1, 2 channels, 44100 Hz, byte rate 176400
  // (0x02B110), block align 4, 16 bits, then "data" and 8.
  const std::vector<uint8_t> stereo = {
      'R', 'I', 'F', 'F', 38 + 8, 0, 0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't',  ' ',
      18,  0,   0,   0,   1,      0, 2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1, 0x02, 0,
      4,   0,   16,  0,   0,      0, 'd', 'a', 't',  'a',  8,   0,   0,    0};
  // The third argument is the data byte count.
  const auto header = wavHeader(2, 44100, 8);
  EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), stereo);
  const auto mono = wavHeader(1, 22050, 2);
  EXPECT_EQ(mono[22], 1);
  // 22050 Hz × 1 channel × 2 bytes = 44100.
  EXPECT_EQ(mono[28] | mono[29] << 8 | mono[30] << 16, 44100);  // byte rate
  EXPECT_EQ(mono[32], 2);                                       // block align

  const std::vector<int16_t> samples = {1, -1, 32767, -32768};
  const std::vector<uint8_t> file = wavFileBytes(2, 44100, samples);
  ASSERT_EQ(file.size(), 46u + 8u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 46), stereo);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 46, file.end()),
            (std::vector<uint8_t>{1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
}

TEST(RiffWav, WriterStreamsBlocksAndPutsTheFileInPlaceOnlyWhenDone) {
  const std::string folder = testFolder();
  const std::string path = folder + "out.wav";
  // This is more than three buffers of samples, written in two calls of 100 and the rest, so the
  // writes cross buffer boundaries at uneven places.
  std::vector<int16_t> samples(3 * RiffWavWriter::kBufferSamples + 10);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7);
  RiffWavWriter writer;
  ASSERT_TRUE(writer.open(path, 2, 48000));
  ASSERT_TRUE(writer.write(std::span(samples).first(100)));
  ASSERT_TRUE(writer.write(std::span(samples).subspan(100)));
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(writer.finish());
  EXPECT_EQ(readFile(path), wavFileBytes(2, 48000, samples));

  // An abandoned writer leaves the earlier file as it was, and nothing beside it.
  {
    RiffWavWriter abandoned;
    ASSERT_TRUE(abandoned.open(path, 1, 8000));
    ASSERT_TRUE(abandoned.write(std::span(samples).first(5)));
  }
  EXPECT_EQ(readFile(path), wavFileBytes(2, 48000, samples));
  // Only out.wav remains in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  RiffWavWriter nowhere;
  // Opening inside a missing folder fails, and the unopened writer then refuses write and finish.
  EXPECT_FALSE(nowhere.open(folder + "missing/out.wav", 2, 44100));
  EXPECT_FALSE(nowhere.write(samples));
  EXPECT_FALSE(nowhere.finish());
  EXPECT_FALSE(writeNewFile(path, std::vector<uint8_t>{1}));  // exists: not replaced
  EXPECT_EQ(readFile(path), wavFileBytes(2, 48000, samples));
  std::filesystem::remove_all(folder);
}

TEST(AudioExport, SampleConversion) {
  // Input outside -1..1 is clamped to the 16-bit range, and NaN gives 0.
  EXPECT_EQ(exportSampleValue(1.0f), 32767);
  EXPECT_EQ(exportSampleValue(-1.0f), -32768);
  EXPECT_EQ(exportSampleValue(0.0f), 0);
  EXPECT_EQ(exportSampleValue(7.0f), 32767);
  EXPECT_EQ(exportSampleValue(-7.0f), -32768);
  EXPECT_EQ(exportSampleValue(0.5f), 16383);  // 16383.25 - 0.5
  EXPECT_EQ(exportSampleValue(-0.5f), -16384);
  EXPECT_EQ(exportSampleValue(std::nanf("")), 0);
}

TEST(AudioExport, LengthsOfLoopAndChain) {
  // The results fit four steps per beat: 16 steps at 120 bpm are 4 beats, or 2 s, which is 88200
  // frames at 44100 Hz; at 100 bpm the same steps take 2.4 s, or 115200 frames at 48000 Hz.
  EXPECT_EQ(exportFrameCount(44100, 16, 120.0), 88200);
  EXPECT_EQ(exportFrameCount(44100, 48, 120.0), 264600);
  EXPECT_EQ(exportFrameCount(48000, 16, 100.0), 115200);
  // A tempo of zero or NaN gives no frames.
  EXPECT_EQ(exportFrameCount(44100, 16, 0.0), 0);
  EXPECT_EQ(exportFrameCount(44100, 16, std::nan("")), 0);

  auto store = std::make_unique<PatternStore>();
  store->settings.playOrder = kPlayLoop;
  store->settings.selectedPattern = 4;
  store->length[4] = 24;
  // In loop order the plan covers only the selected pattern's length.
  EXPECT_EQ(planExport(*store).totalSteps, 24);
  EXPECT_EQ(planExport(*store).selectedPattern, 4);
  EXPECT_EQ(planExport(*store).playOrder, kPlayLoop);

  for (const int order : {kPlayChain, kPlayRandom}) {
    store->settings.playOrder = order;
    EXPECT_EQ(planExport(*store).totalSteps, 0);  // nothing in chain
    store->inChain[1] = 1;
    store->inChain[3] = 1;
    store->length[3] = 32;
    const ExportPlan plan = planExport(*store);
    // Pattern 1's length was never set and pattern 3's is 32, so the total of 48 means pattern 1
    // adds 16.
    EXPECT_EQ(plan.totalSteps, 48);
    EXPECT_EQ(plan.selectedPattern, 3);
    // Random order also plans as chain order, with pattern 3 selected.
    EXPECT_EQ(plan.playOrder, kPlayChain);
    // Clearing the chain makes the next order start from an empty chain again.
    store->inChain[1] = 0;
    store->inChain[3] = 0;
  }
}

}  // namespace
}  // namespace vemo::drum
