/*
 * Checks wavio::encodeWav, wavio::writeWavFile and the streaming wavio::WavFileWriter, using
 * hand-built byte images and wavio's reader as references. encodeWav must produce the exact header
 * bytes for Pcm16 and Float32 and must round and clip 16-bit samples as the cases list. Audio that
 * no WAV file can hold must be refused by both entry points with the same reason. Writing to a
 * path must replace the target only once the write completes, leaving no temporary file on
 * failure. WavFileWriter, used as open, then any number of write calls, then finish, must produce
 * the bytes encodeWav produces for the whole audio. It must keep the old target until finish and
 * refuse blocks that would overflow the 32-bit size fields.
 */
#include "tools/wavio/wav_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "tests/support/wav_image.h"
#include "tools/wavio/wav_reader.h"

namespace {

namespace support = vemo::support;

using support::Bytes;
using wavio::WavAudio;
using wavio::WavSampleFormat;

// Reads the whole file into memory so it can be compared byte for byte with an encoded buffer.
Bytes fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the index-th little-endian 16-bit sample of a Pcm16 file, whose data starts after the
// 44-byte header checked below. The two bytes form 0..65535, and the cast to int16_t turns that
// into the signed code.
std::int16_t sampleAt(const Bytes& file, std::size_t index) {
  return static_cast<std::int16_t>(file[44 + 2 * index] | (file[45 + 2 * index] << 8));
}

// Two frames of stereo audio. In Pcm16 the RIFF size is 44: the 52 bytes of the file minus the 8
// bytes of the RIFF header. In Float32 the format record grows to 18 bytes with a zero extension
// size, and a fact chunk holding the frame count 2 is added, so the header is 58 bytes and the
// RIFF size is 58 + 16 - 8 = 66.
TEST(WavWriter, WritesTheStandardHeaderForEachFormat) {
  const WavAudio stereo{48000, {{0.0f, 0.5f}, {-0.5f, 0.25f}}};

  const wavio::WavEncodeResult pcm = wavio::encodeWav(stereo, WavSampleFormat::Pcm16);
  ASSERT_TRUE(pcm.ok()) << pcm.error;
  const Bytes pcmHeader = support::concat({
      {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E'},
      {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0},
      {0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0, 4, 0, 16, 0},  // 48000 Hz, 192000 B/s
      {'d', 'a', 't', 'a', 8, 0, 0, 0},
  });
  ASSERT_EQ(pcm.bytes.size(), 44u + 8u);
  EXPECT_EQ(Bytes(pcm.bytes.begin(), pcm.bytes.begin() + 44), pcmHeader);

  const wavio::WavEncodeResult flt = wavio::encodeWav(stereo, WavSampleFormat::Float32);
  ASSERT_TRUE(flt.ok()) << flt.error;
  const Bytes floatHeader = support::concat({
      {'R', 'I', 'F', 'F', 66, 0, 0, 0, 'W', 'A', 'V', 'E'},
      {'f', 'm', 't', ' ', 18, 0, 0, 0, 3, 0, 2, 0},
      {0x80, 0xBB, 0, 0, 0x00, 0xDC, 0x05, 0, 8, 0, 32, 0, 0, 0},  // 384000 B/s, no extension
      {'f', 'a', 'c', 't', 4, 0, 0, 0, 2, 0, 0, 0},
      {'d', 'a', 't', 'a', 16, 0, 0, 0},
  });
  ASSERT_EQ(flt.bytes.size(), 58u + 16u);
  EXPECT_EQ(Bytes(flt.bytes.begin(), flt.bytes.begin() + 58), floatHeader);
  // Float samples are stored interleaved as raw IEEE bits: left0, right0, left1, right1.
  EXPECT_EQ(Bytes(flt.bytes.begin() + 58, flt.bytes.end()),
            support::floatBytes({0.0f, -0.5f, 0.5f, 0.25f}));
}

// The expected codes follow value * 32768, rounded half away from zero and clipped to [-32768,
// 32767]. For example, 1.0 gives 32768 and clips to 32767, 2.5 steps gives 3 rather than 2, and
// 32766.5 steps gives 32767. Infinities clip, and NaN becomes 0.
TEST(WavWriter, RoundsAndClipsTo16Bits) {
  const float step = 1.0f / 32768.0f;
  const struct {
    float value;
    std::int16_t expected;
  } cases[] = {
      {0.0f, 0},
      {0.5f, 16384},
      {-0.5f, -16384},
      {0.25f, 8192},
      {1.0f, 32767},  // +1 is one step beyond the largest code
      {-1.0f, -32768},
      {1.5f, 32767},
      {-1.5f, -32768},
      {0.5f * step, 1},  // halves round away from zero
      {-0.5f * step, -1},
      {2.5f * step, 3},
      {1.4f * step, 1},
      {1.6f * step, 2},
      {-1.6f * step, -2},
      {32766.5f * step, 32767},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32768},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  // All values go into one mono channel, so sample i of the file corresponds to cases[i].
  WavAudio mono{44100, {{}}};
  for (const auto& c : cases) {
    mono.channels[0].push_back(c.value);
  }
  const wavio::WavEncodeResult encoded = wavio::encodeWav(mono, WavSampleFormat::Pcm16);
  ASSERT_TRUE(encoded.ok()) << encoded.error;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(sampleAt(encoded.bytes, i), cases[i].expected) << "value " << cases[i].value;
  }
}

// Every 16-bit code read and written again comes back unchanged.
TEST(WavWriter, Pcm16RoundTripIsLosslessForEveryCode) {
  // The left channel counts up through every code and the right counts down through every code as
  // -1 - code. Both channels therefore cover all 65536 codes. This only round-trips if writing
  // multiplies by 32768 and reading divides by 32768.
  WavAudio audio{44100, {{}, {}}};
  for (int code = -32768; code <= 32767; ++code) {
    audio.channels[0].push_back(static_cast<float>(code) / 32768.0f);
    audio.channels[1].push_back(static_cast<float>(-1 - code) / 32768.0f);
  }
  const wavio::WavEncodeResult encoded = wavio::encodeWav(audio, WavSampleFormat::Pcm16);
  ASSERT_TRUE(encoded.ok()) << encoded.error;
  const wavio::WavReadResult read = wavio::readWav(encoded.bytes);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.stored.bitsPerSample, 16);
  EXPECT_FALSE(read.stored.floatingPoint);
  EXPECT_EQ(read.audio.sampleRate, 44100u);
  EXPECT_EQ(read.audio.channels, audio.channels);
}

// The values include out-of-range values, a subnormal (2e-45) and -0.0; Float32 must keep each bit
// pattern.
TEST(WavWriter, FloatRoundTripKeepsEveryValueThroughAFile) {
  const WavAudio audio{96000,
                       {{0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.1f, 1e-30f, -0.0f},
                        {3.0f, -7.25f, 1e-38f, 0.999f, 2e-45f, 100.0f, -0.1f, 0.5f},
                        {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}}};
  support::TemporaryFolder folder;
  const auto path = folder.path() / "out.wav";
  const wavio::WavWriteResult written = wavio::writeWavFile(path, audio, WavSampleFormat::Float32);
  ASSERT_TRUE(written.ok()) << written.error;

  const wavio::WavReadResult read = wavio::readWavFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_TRUE(read.stored.floatingPoint);
  EXPECT_EQ(read.audio.sampleRate, 96000u);
  EXPECT_EQ(read.audio.channels, audio.channels);
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is checked separately.
  EXPECT_TRUE(std::signbit(read.audio.channels[0][7]));  // -0 stays -0
  // The file on disk is the same as the one encoded in memory.
  EXPECT_EQ(fileBytes(path), wavio::encodeWav(audio, WavSampleFormat::Float32).bytes);
}

// Longer than one write block, so that blocks join without a seam.
TEST(WavWriter, WritesLongFilesInBlocksLikeTheMemoryEncoder) {
  // 10000 stereo frames, with values that repeat at different periods in each channel, so a
  // shifted block would show up.
  WavAudio audio{44100, {{}, {}}};
  for (int i = 0; i < 10000; ++i) {
    audio.channels[0].push_back(static_cast<float>(i % 200 - 100) / 128.0f);
    audio.channels[1].push_back(static_cast<float>(i % 77) / -64.0f);
  }
  support::TemporaryFolder folder;
  // The same path is used twice, so the second write also replaces the first file.
  for (WavSampleFormat format : {WavSampleFormat::Pcm16, WavSampleFormat::Float32}) {
    const auto path = folder.path() / "long.wav";
    ASSERT_TRUE(wavio::writeWavFile(path, audio, format).ok());
    EXPECT_EQ(fileBytes(path), wavio::encodeWav(audio, format).bytes);
  }
}

// Each case is sent to both encodeWav and writeWavFile, and both must report the same reason.
// 40000 channels with empty vectors make a Pcm16 block of 40000 * 2 = 80000 bytes, more than the
// 16-bit block-align field holds.
TEST(WavWriter, RefusesAudioThatNoWavFileCanHold) {
  const struct {
    const char* name;
    WavAudio audio;
    const char* reason;
  } cases[] = {
      {"no channels", {44100, {}}, "no channels"},
      {"channels of unequal length", {44100, {{0.0f, 0.0f}, {0.0f}}}, "differ in length"},
      {"sample rate 0", {0, {{0.0f}}}, "out of range"},
      {"sample rate above 1 MHz", {1'000'001, {{0.0f}}}, "out of range"},
      {"more channels than a block can hold",
       {44100, std::vector<std::vector<float>>(40000)},
       "too many channels"},
  };
  support::TemporaryFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wavio::WavEncodeResult encoded = wavio::encodeWav(c.audio, WavSampleFormat::Pcm16);
    EXPECT_FALSE(encoded.ok());
    EXPECT_NE(encoded.error.find(c.reason), std::string::npos) << encoded.error;
    EXPECT_TRUE(encoded.bytes.empty());
    const wavio::WavWriteResult written =
        wavio::writeWavFile(folder.path() / "refused.wav", c.audio, WavSampleFormat::Float32);
    EXPECT_NE(written.error.find(c.reason), std::string::npos) << written.error;
  }
  // No refused write may leave any file, temporary or final, in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(WavWriter, ReportsAnUnwritablePathAndLeavesNothingBehind) {
  support::TemporaryFolder folder;
  const WavAudio audio{44100, {{0.25f}}};

  const wavio::WavWriteResult noFolder =
      wavio::writeWavFile(folder.path() / "missing" / "out.wav", audio, WavSampleFormat::Pcm16);
  EXPECT_FALSE(noFolder.ok());
  EXPECT_NE(noFolder.error.find("cannot create"), std::string::npos) << noFolder.error;

  // The path is an existing folder: the write itself succeeds, the
  // replacement cannot, and the temporary file is removed again.
  const auto taken = folder.path() / "taken.wav";
  std::filesystem::create_directory(taken);
  const wavio::WavWriteResult onFolder = wavio::writeWavFile(taken, audio, WavSampleFormat::Pcm16);
  EXPECT_FALSE(onFolder.ok());
  EXPECT_NE(onFolder.error.find("cannot replace"), std::string::npos) << onFolder.error;
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    left.push_back(entry.path());
  }
  // The folder must contain only the directory that blocked the replacement.
  EXPECT_EQ(left, std::vector<std::filesystem::path>{taken});
}

TEST(WavWriter, ReplacesAnExistingFile) {
  support::TemporaryFolder folder;
  const auto path = folder.path() / "out.wav";
  {
    std::ofstream old(path, std::ios::binary);
    // The old content is longer than the new file, so any leftover tail would make the byte
    // comparison fail.
    old << "an older, longer file that must not leave a tail behind";
  }
  const WavAudio audio{22050, {{0.5f, -0.5f}}};
  ASSERT_TRUE(wavio::writeWavFile(path, audio, WavSampleFormat::Pcm16).ok());
  EXPECT_EQ(fileBytes(path), wavio::encodeWav(audio, WavSampleFormat::Pcm16).bytes);
}

// Audio arriving in blocks of any size makes the same file as the whole audio
// written at once; until finish() the target keeps its old content, and a
// writer dropped before finishing leaves nothing behind.
TEST(WavFileWriter, BlocksOfAnySizeMakeTheFileOfTheWholeAudio) {
  // 9001 frames is not a multiple of 100 or 4096, so those block sizes end with a partial block.
  WavAudio audio{48000, {{}, {}}};
  for (int i = 0; i < 9001; ++i) {
    audio.channels[0].push_back(static_cast<float>(i % 300 - 150) / 160.0f);
    audio.channels[1].push_back(static_cast<float>(i % 31) / -32.0f);
  }
  support::TemporaryFolder folder;
  const auto path = folder.path() / "blocks.wav";
  for (WavSampleFormat format : {WavSampleFormat::Pcm16, WavSampleFormat::Float32}) {
    for (std::size_t block :
         {std::size_t{1}, std::size_t{100}, std::size_t{4096}, std::size_t{9001}}) {
      SCOPED_TRACE(block);
      { std::ofstream(path, std::ios::binary) << "old"; }
      wavio::WavFileWriter writer;
      ASSERT_TRUE(writer.open(path, 2, 48000, format).ok());
      for (std::size_t start = 0; start < audio.frameCount(); start += block) {
        // The last block takes only what remains. For example, with blocks of 100 the final write
        // carries 9001 - 9000 = 1 frame.
        const std::size_t frames = std::min(block, audio.frameCount() - start);
        // write() takes one pointer per channel, each pointing at that channel's samples from
        // start onward.
        const float* channels[2] = {audio.channels[0].data() + start,
                                    audio.channels[1].data() + start};
        ASSERT_TRUE(writer.write(channels, frames).ok());
      }
      EXPECT_EQ(fileBytes(path), Bytes({'o', 'l', 'd'}));
      ASSERT_TRUE(writer.finish().ok());
      // framesWritten() must total every frame passed to write(), whatever the block size.
      EXPECT_EQ(writer.framesWritten(), audio.frameCount());
      EXPECT_EQ(fileBytes(path), wavio::encodeWav(audio, format).bytes);
    }
  }
  {
    // This writer is destroyed without finish(), and the listing below must not contain its file.
    wavio::WavFileWriter dropped;
    ASSERT_TRUE(dropped.open(folder.path() / "dropped.wav", 1, 44100, WavSampleFormat::Pcm16).ok());
    const float one[1] = {0.5f};
    const float* channels[1] = {one};
    ASSERT_TRUE(dropped.write(channels, 1).ok());
  }
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    left.push_back(entry.path());
  }
  EXPECT_EQ(left, std::vector<std::filesystem::path>{path});
}

// Past the 32-bit sizes of a WAV file the writer refuses the block instead of
// writing a file whose sizes wrap.
TEST(WavFileWriter, RefusesToGrowPastWhatAWavFileHolds) {
  support::TemporaryFolder folder;
  wavio::WavFileWriter writer;
  // 2000 Float32 channels make a block of 2000 * 4 = 8000 bytes per frame.
  ASSERT_TRUE(writer.open(folder.path() / "big.wav", 2000, 44100, WavSampleFormat::Float32).ok());
  // The largest frame count whose data, plus 64 bytes, still fits a 32-bit size.
  EXPECT_EQ(writer.maxFrames(), (std::numeric_limits<std::uint32_t>::max() - 64) / 8000);
  std::vector<float> silence(1, 0.0f);
  // All 2000 channel pointers share one silent sample; the block is refused by its frame count.
  std::vector<const float*> channels(2000, silence.data());
  const wavio::WavWriteResult tooMuch = writer.write(channels.data(), writer.maxFrames() + 1);
  EXPECT_NE(tooMuch.error.find("too long"), std::string::npos) << tooMuch.error;
  // After a refused block, finish() also fails, and the folder must stay empty.
  EXPECT_FALSE(writer.finish().ok());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
