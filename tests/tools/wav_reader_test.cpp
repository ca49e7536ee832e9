/*
 * Checks wavio::readWav and wavio::readWavFile against WAV images built byte by byte with the
 * support helpers, so the reader is tested without relying on any writer. Valid files in each
 * coding must decode into one float vector per channel and report the stored format. Chunk order,
 * pad bytes, stray bytes and short data chunks must not stop a read. Malformed files must fail
 * with an error naming the cause and must return no audio. Every in-memory read goes through
 * readExact, and each read from a path is compared with the memory read of the same bytes.
 */
#include "tools/wavio/wav_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "tests/support/wav_image.h"

namespace {

namespace support = vemo::support;

using support::Bytes;
using support::chunk;
using support::chunkDeclaring;
using support::Format;
using support::formatBody;
using support::riffWave;

using Channels = std::vector<std::vector<float>>;

// Reads from a buffer of exactly the file's size, so that a read past the
// end is caught by the sanitizer build.
wavio::WavReadResult readExact(const Bytes& file) {
  // Building a new vector from the range sizes it to the file and nothing more, unlike the
  // caller's buffer, which may hold spare capacity.
  const Bytes exact(file.begin(), file.end());
  return wavio::readWav(exact);
}

// One expected decoding: the file, the rate and stored-format flags the reader must report, and
// the samples it must produce. The samples are grouped per channel, in the order the frames
// appear.
struct FormatCase {
  const char* name;
  Bytes file;
  std::uint32_t rate;
  // Compared with result.stored.floatingPoint; it is true for both the plain float tag 3 and the
  // extensible float sub-format.
  bool floatingPoint;
  std::uint16_t bits;
  bool extensible;
  Channels expected;
};

// Every supported coding, with sample values worked out by hand.
std::vector<FormatCase> formatCases() {
  // One 24-bit step, 2^-23. A 24-bit code k decodes to k * f24, so 0x7FFFFF gives 8388607 * f24
  // and 0x000001 gives f24.
  const float f24 = 1.0f / 8388608.0f;
  return {
      {"8-bit unsigned mono",
       riffWave({chunk("fmt ", formatBody({1, 1, 8000, 1, 8})),
                 chunk("data", {0x00, 0x80, 0xFF, 0x40})}),
       8000,
       false,
       8,
       false,
       {{-1.0f, 0.0f, 0.9921875f, -0.5f}}},
      {"16-bit stereo",
       riffWave({chunk("fmt ", formatBody({1, 2, 44100, 4, 16})),
                 chunk("data", {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0x00, 0xC0})}),
       44100,
       false,
       16,
       false,
       {{-1.0f, 0.5f}, {0.999969482421875f, -0.5f}}},
      {"24-bit mono",
       riffWave({chunk("fmt ", formatBody({1, 1, 48000, 3, 24})),
                 chunk("data",
                       {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xC0, 0x01, 0x00, 0x00})}),
       48000,
       false,
       24,
       false,
       {{-1.0f, 8388607 * f24, -0.5f, f24}}},
      {"32-bit PCM mono",
       riffWave({chunk("fmt ", formatBody({1, 1, 96000, 4, 32})),
                 chunk("data",
                       {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0})}),
       96000,
       false,
       32,
       false,
       {{-1.0f, 0.5f, -0.5f}}},
      {"32-bit float, three channels, 18-byte format record and fact chunk",
       riffWave({chunk("fmt ", support::concat({formatBody({3, 3, 22050, 12, 32}), {0x00, 0x00}})),
                 chunk("fact", {0x02, 0x00, 0x00, 0x00}),
                 chunk("data", support::floatBytes({0.25f, -2.0f, 1.0f, 1e-30f, 0.0f, -0.75f}))}),
       22050,
       true,
       32,
       false,
       {{0.25f, 1e-30f}, {-2.0f, 0.0f}, {1.0f, -0.75f}}},
      {"extensible 24-bit PCM stereo",
       riffWave({chunk("fmt ", support::extensibleFormatBody({0, 2, 48000, 6, 24}, 24, 1)),
                 chunk("data", {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0})}),
       48000,
       false,
       24,
       true,
       {{0.5f}, {-0.5f}}},
      {"extensible 24 valid bits in 32-bit containers",
       riffWave({chunk("fmt ", support::extensibleFormatBody({0, 1, 44100, 4, 32}, 24, 1)),
                 chunk("data", {0x00, 0x00, 0x00, 0xC0, 0x00, 0x01, 0x00, 0x00})}),
       44100,
       false,
       32,
       true,
       {{-0.5f, 256.0f / 2147483648.0f}}},
      {"extensible float mono",
       riffWave({chunk("fmt ", support::extensibleFormatBody({0, 1, 192000, 4, 32}, 32, 3)),
                 chunk("data", support::floatBytes({-0.125f, 3.5f}))}),
       192000,
       true,
       32,
       true,
       {{-0.125f, 3.5f}}},
  };
}

// In the 16-bit stereo case the samples are interleaved left, right, left, right. The bytes 00 80
// / FF 7F / 00 40 / 00 C0 are the codes -32768, 32767, 16384 and -16384. They split into left {-1,
// 0.5} and right {32767/32768, -0.5}, which shows that each code is divided by 32768.
TEST(WavReader, ReadsEverySupportedCodingIntoFloatChannels) {
  // The 8-bit case is unsigned: 0x80 is the midpoint 0.0, 0x00 is -1.0 and 0xFF is 127/128. The
  // 32-bit container case with 24 valid bits decodes 0x00000100 as 256 / 2^31, so the scale
  // follows the container size, not the valid-bit count.
  for (const FormatCase& c : formatCases()) {
    SCOPED_TRACE(c.name);
    // The float case also has an 18-byte format record ending in a zero extension size and a fact
    // chunk before the data, and both must be accepted.
    const wavio::WavReadResult result = readExact(c.file);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.audio.sampleRate, c.rate);
    EXPECT_EQ(result.stored.floatingPoint, c.floatingPoint);
    EXPECT_EQ(result.stored.bitsPerSample, c.bits);
    EXPECT_EQ(result.stored.extensible, c.extensible);
    EXPECT_EQ(result.audio.channels, c.expected);
  }
}

// Every case holds the same 16-bit mono samples 0x4000 and 0xC000, so each must decode to {0.5,
// -0.5} whatever surrounds or precedes the data chunk.
TEST(WavReader, WalksPastOtherChunksPadBytesAndAnyChunkOrder) {
  const Bytes data = chunk("data", {0x00, 0x40, 0x00, 0xC0});
  const Bytes format = chunk("fmt ", formatBody({1, 1, 44100, 2, 16}));
  // chunk() pads an odd body to an even length, so the reader must skip 3 + 1 bytes to find the
  // next header.
  const Bytes oddList = chunk("LIST", {'a', 'b', 'c'});  // 3 bytes and a pad byte
  // A 21-byte format record: the 16 standard bytes plus five extra bytes the reader must ignore,
  // padded to 22 like any odd chunk.
  const Bytes longFormat = chunk(
      "fmt ", support::concat({formatBody({1, 1, 44100, 2, 16}), {0x00, 0x00, 0xEE, 0xEE, 0xEE}}));
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"odd-sized chunk before fmt", riffWave({oddList, format, data})},
      {"data before fmt", riffWave({oddList, data, format})},
      {"format record longer than 16 bytes, odd-sized", riffWave({longFormat, data})},
      {"a few stray bytes after the data", support::concat({riffWave({format, data}), {1, 2, 3}})},
      {"odd-sized last chunk without its pad byte",
       riffWave({format, data, chunk("junk", {7}, false)})},
      {"RIFF size field of zero",
       [&] {
         Bytes file = riffWave({format, data});
         // Bytes 4 to 7 are the RIFF size field after the "RIFF" id. Zeroing it checks that the
         // reader walks the chunks by their own sizes and not by this field.
         file[4] = file[5] = file[6] = file[7] = 0;
         return file;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wavio::WavReadResult result = readExact(c.file);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.audio.channels, (Channels{{0.5f, -0.5f}}));
  }
}

// A frame here is 2 channels * 2 bytes = 4 bytes. Only whole frames are kept: 7 bytes give one
// frame and 6 bytes give one frame. The rest is dropped, whether the declared size overstates the
// bytes present or the body ends mid-frame.
TEST(WavReader, ReadsTheWholeFramesOfAShortOrRaggedDataChunk) {
  const Bytes format = chunk("fmt ", formatBody({1, 2, 44100, 4, 16}));
  // Declares 100 bytes; 7 are there: one stereo frame and three stray bytes.
  const Bytes cut =
      riffWave({format, chunkDeclaring("data", 100, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00})});
  // Declares and holds 6 bytes: one frame and half of another.
  const Bytes ragged = riffWave({format, chunk("data", {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20})});
  for (const Bytes& file : {cut, ragged}) {
    const wavio::WavReadResult result = readExact(file);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.audio.channels, (Channels{{0.5f}, {-0.5f}}));
  }
}

TEST(WavReader, AcceptsTheExtremeSampleRatesAndEmptyData) {
  // Both ends of the accepted range. The refusal cases show that 0 and 1,000,001 fall just outside
  // it.
  for (std::uint32_t rate : {1u, 1'000'000u}) {
    const wavio::WavReadResult result =
        readExact(riffWave({chunk("fmt ", formatBody({1, 1, rate, 2, 16})), chunk("data", {})}));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.audio.sampleRate, rate);
    // Empty data still gives one channel, sized by the format record, holding no samples; it does
    // not give an empty channel list.
    EXPECT_EQ(result.audio.channels, (Channels{{}}));
  }
}

TEST(WavReader, RefusesMalformedFilesWithAReason) {
  const Bytes data = chunk("data", {0, 0, 0, 0});
  const Bytes goodFormat = chunk("fmt ", formatBody({1, 2, 44100, 4, 16}));
  // Builds a file around a custom format record, listed as tag, channel count, rate, block align
  // and bits, plus a 4-byte data chunk.
  auto withFormat = [&](const Format& f) { return riffWave({chunk("fmt ", formatBody(f)), data}); };
  Bytes wrongGuid = support::extensibleFormatBody({0, 1, 44100, 2, 16}, 16, 1);
  // Flipping the last byte of the sub-format GUID keeps the record's length and layout while
  // making the GUID one the reader does not accept.
  wrongGuid.back() ^= 0xFF;
  Bytes shortFormat = formatBody({});
  // A default record cut to 14 bytes, two short of the 16 the standard fields need.
  shortFormat.resize(14);
  const struct {
    const char* name;
    Bytes file;
    const char* reason;  // part of the expected message
  } cases[] = {
      {"empty file", {}, "too short"},
      {"header cut short", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'}, "too short"},
      {"big-endian RIFX",
       [&] {
         // Byte 3 is the last letter of the "RIFF" id, so the image becomes a RIFX header.
         Bytes f = riffWave({goodFormat, data});
         f[3] = 'X';
         return f;
       }(),
       "RIFX"},
      {"RIFF of another form",
       [&] {
         // Byte 8 is the first letter of the form type "WAVE".
         Bytes f = riffWave({goodFormat, data});
         f[8] = 'A';
         return f;
       }(),
       "RIFF/WAVE"},
      {"no fmt chunk", riffWave({data}), "no 'fmt ' chunk"},
      {"no data chunk", riffWave({goodFormat}), "no 'data' chunk"},
      {"data chunk header cut short",
       support::concat({riffWave({goodFormat}), {'d', 'a', 't', 'a', 4}}), "no 'data' chunk"},
      {"format record of 14 bytes", riffWave({chunk("fmt ", shortFormat), data}), "too short"},
      {"no channels", withFormat({1, 0, 44100, 0, 16}), "no channels"},
      {"sample rate 0", withFormat({1, 2, 0, 4, 16}), "out of range"},
      {"sample rate above 1 MHz", withFormat({1, 2, 1'000'001, 4, 16}), "out of range"},
      {"sample rate 2^32 - 1", withFormat({1, 2, 0xFFFFFFFF, 4, 16}), "out of range"},
      {"ADPCM", withFormat({2, 2, 44100, 4, 16}), "unsupported format"},
      {"12-bit PCM", withFormat({1, 1, 44100, 2, 12}), "unsupported sample size"},
      {"0-bit PCM", withFormat({1, 1, 44100, 0, 0}), "unsupported sample size"},
      {"64-bit float", withFormat({3, 1, 44100, 8, 64}), "unsupported sample size"},
      {"16-bit float", withFormat({3, 1, 44100, 2, 16}), "unsupported sample size"},
      {"block align too small", withFormat({1, 2, 44100, 2, 16}), "block align"},
      {"block align too large", withFormat({1, 1, 44100, 4, 16}), "block align"},
      {"block align of zero", withFormat({1, 1, 44100, 0, 16}), "block align"},
      {"extensible with a foreign sub-format", riffWave({chunk("fmt ", wrongGuid), data}),
       "sub-format"},
      {"extensible record of 18 bytes",
       riffWave({chunk("fmt ", support::concat({formatBody({0xFFFE, 1, 44100, 2, 16}), {22, 0}})),
                 data}),
       "too short"},
      {"chunk before fmt runs past the end",
       support::concat({riffWave({}), chunkDeclaring("LIST", 1000, {1, 2, 3, 4})}), "'LIST'"},
      {"chunk size near 2^32 before fmt",
       support::concat({riffWave({}), chunkDeclaring("junk", 0xFFFFFFFF, {1, 2})}), "'junk'"},
      {"fmt chunk runs past the end",
       support::concat({riffWave({}), chunkDeclaring("fmt ", 40, formatBody({}))}), "'fmt '"},
  };
  // The last three cases put a chunk whose declared size runs past the file before any format
  // record. The size 0xFFFFFFFF checks that an offset near 2^32 is still reported as running past
  // the end. The error must name the chunk id.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wavio::WavReadResult result = readExact(c.file);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    EXPECT_TRUE(result.audio.channels.empty());
  }
}

// Every prefix of a valid file is either refused or read as the frames it
// wholly holds; no length makes the reader look past the end.
TEST(WavReader, ReadsEveryTruncationOfAFileSafely) {
  // 12 bytes, which is three stereo 16-bit frames of 4 bytes each.
  const Bytes samples = {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0, 0xFF, 0x7F, 0x01, 0x80};
  const Bytes file =
      riffWave({chunk("LIST", {'I', 'N', 'F'}), chunk("fmt ", formatBody({1, 2, 44100, 4, 16})),
                chunk("data", samples)});
  // The complete file is read first; its three frames are the reference every prefix is checked
  // against.
  const wavio::WavReadResult whole = readExact(file);
  ASSERT_TRUE(whole.ok()) << whole.error;
  ASSERT_EQ(whole.audio.frameCount(), 3u);
  // The offset where the data body starts. The samples have an even length, so no pad byte follows
  // them and this subtraction is exact.
  const std::size_t dataBody = file.size() - samples.size();

  for (std::size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    const wavio::WavReadResult result = readExact(prefix);
    // Any prefix ending before the data body lacks a complete data header or format, so it must be
    // refused.
    if (length < dataBody) {
      EXPECT_FALSE(result.ok());
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error;
    // Whole frames in the prefix. For example, dataBody + 7 bytes gives 7 / 4 = 1 frame, and
    // dataBody itself gives 0 frames with a successful read.
    const std::size_t frames = (length - dataBody) / 4;
    ASSERT_EQ(result.audio.frameCount(), frames);
    for (std::size_t c = 0; c < 2; ++c) {
      // The prefix must match the leading frames of the full read, so truncation never changes the
      // samples that were read.
      EXPECT_TRUE(std::equal(result.audio.channels[c].begin(), result.audio.channels[c].end(),
                             whole.audio.channels[c].begin()));
    }
  }
}

TEST(WavReader, ReadsFromAPathAsFromMemory) {
  support::TemporaryFolder folder;
  const Bytes file = riffWave({chunk("fmt ", formatBody({1, 2, 32000, 4, 16})),
                               chunk("data", {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0})});
  // The file is written in binary mode so that the bytes on disk are exactly the image in memory.
  const auto path = folder.path() / "in.wav";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  const wavio::WavReadResult fromFile = wavio::readWavFile(path);
  ASSERT_TRUE(fromFile.ok()) << fromFile.error;
  EXPECT_EQ(fromFile.audio.sampleRate, 32000u);
  EXPECT_EQ(fromFile.audio.channels, readExact(file).audio.channels);

  const wavio::WavReadResult missing = wavio::readWavFile(folder.path() / "missing.wav");
  // A missing file and a path that names a folder must both report "cannot open".
  EXPECT_NE(missing.error.find("cannot open"), std::string::npos) << missing.error;
  const wavio::WavReadResult aFolder = wavio::readWavFile(folder.path());
  EXPECT_NE(aFolder.error.find("cannot open"), std::string::npos) << aFolder.error;
}

// A file larger than one read block, so that blocks join without a seam.
TEST(WavReader, JoinsReadBlocksOfALongFile) {
  // 40000 frames * 4 bytes = 160000 bytes.
  const std::size_t frames = 40000;  // 160000 bytes of 16-bit stereo
  Bytes samples;
  for (std::size_t f = 0; f < frames; ++f) {
    // The left channel holds the frame number's low 16 bits and the right holds their complement,
    // so a block joined at the wrong offset changes some sample.
    support::put16(samples, static_cast<std::uint16_t>(f));
    support::put16(samples, static_cast<std::uint16_t>(~f));
  }
  const Bytes file =
      riffWave({chunk("fmt ", formatBody({1, 2, 44100, 4, 16})), chunk("data", samples)});
  support::TemporaryFolder folder;
  const auto path = folder.path() / "long.wav";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  // Both the memory read and the file read must give the same frames.
  for (const wavio::WavReadResult& result : {readExact(file), wavio::readWavFile(path)}) {
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.audio.frameCount(), frames);
    for (std::size_t f = 0; f < frames; ++f) {
      const auto left = static_cast<std::int16_t>(static_cast<std::uint16_t>(f));
      const auto right = static_cast<std::int16_t>(static_cast<std::uint16_t>(~f));
      // Each code / 32768 is exact in float, so exact equality is expected.
      ASSERT_EQ(result.audio.channels[0][f], left / 32768.0f) << f;
      ASSERT_EQ(result.audio.channels[1][f], right / 32768.0f) << f;
    }
  }
}

}  // namespace
