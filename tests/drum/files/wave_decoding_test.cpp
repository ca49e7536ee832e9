/*
 * Tests decodeWave against WAV images built with WaveImage, through three tables. The first is a
 * table of stored formats: 1- to 4-byte integers and 32- and 64-bit floats, with plain and
 * extensible headers. Each is decoded whole and then cut at every length, against frames that
 * WaveFormatRow computes on its own with the rules in sample_images.h. The second is a table of
 * layouts, where extra or mis-sized chunks around fmt and data must be passed over. The third is a
 * table of hostile headers, which must be refused with the output left untouched or read only as
 * far as the bytes hold. Stereo mixes each pair into one 16-bit frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "drum/files/sample_decoding.h"
#include "tests/drum/files/sample_images.h"

namespace vemo::drum {
namespace {

using test::WaveImage;

// One stored format: the fmt fields and the interleaved stored values
// (integers of `width` bytes, or floats for format tag 3). An extensible row
// stores the same format as the extensible record's sub-format.
struct WaveFormatRow {
  // Serves as the suffix of the parameterised test names and is what PrintTo shows.
  const char* name;
  uint16_t formatTag;
  uint16_t channels;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  // Bytes per stored value. It chooses the byte encoding and the reduction to 16 bits, separately
  // from bitsPerSample.
  int width;
  // Only one of integers and floats is filled, and isFloat() decides which one is read.
  std::vector<int64_t> integers;
  std::vector<double> floats;
  bool extensible = false;

  bool isFloat() const { return formatTag == 3; }

  WaveImage image() const {
    WaveImage image;
    // An extensible row keeps formatTag as its sub-format code and writes 0xFFFE in the header, so
    // its expected frames are exactly those of the matching plain row.
    image.formatTag = extensible ? 0xFFFE : formatTag;
    if (extensible) image.subFormat = test::subFormatGuid(formatTag);
    image.channels = channels;
    image.blockAlign = blockAlign;
    image.bitsPerSample = bitsPerSample;
    // A width of 8 writes doubles; any other float row writes 32-bit floats.
    image.sound = isFloat() ? test::floatBytes(floats, width == 8)
                            : test::integerBytes(integers, width, /*bigEndian=*/false);
    return image;
  }

  // The 16-bit value of a stored integer: unsigned 8-bit re-centred and
  // scaled, wider ones cut to their upper 16 bits.
  int64_t sixteenBitValue(int64_t stored) const {
    // Examples: width 1 maps 255 to 127*256 = 32512 and 0 to -32768, and 128 maps to 0. Width 3
    // maps 0x1234FF to 0x1234. Width 4 maps 0x12345678 to 0x1234. Shifting a negative int64_t is
    // arithmetic in C++20, so -1 stays -1.
    switch (width) {
      case 1:
        return (stored - 128) * 256;
      case 3:
        return stored >> 8;
      case 4:
        return stored >> 16;
      default:
        return stored;
    }
  }

  // For 32-bit rows the value is rounded through float first, so the expectation uses the number
  // the file actually holds (0.3 becomes the nearest float, not the double 0.3).
  double floatValue(double stored) const {
    return width == 4 ? static_cast<double>(static_cast<float>(stored)) : stored;
  }

  std::vector<int16_t> expectedFrames() const {
    std::vector<int16_t> frames;
    const size_t count = isFloat() ? floats.size() : integers.size();
    // Steps one whole frame at a time, so a trailing value that cannot fill a frame is not
    // counted. For example, 16 floats give 8 stereo frames.
    for (size_t i = 0; i + channels <= count; i += channels) {
      if (isFloat()) {
        frames.push_back(channels == 1 ? test::expectedMonoNormalised(floatValue(floats[i]))
                                       : test::expectedFloatStereo(floatValue(floats[i]),
                                                                   floatValue(floats[i + 1])));
      } else {
        frames.push_back(channels == 1 ? static_cast<int16_t>(sixteenBitValue(integers[i]))
                                       : test::expectedStereo16(sixteenBitValue(integers[i]),
                                                                sixteenBitValue(integers[i + 1])));
      }
    }
    return frames;
  }
};

// Equal full-scale pairs, the out-of-range 2.0 and -3.0 that clamp to full scale when read alone,
// and 1e-9 values that truncate to 0 after scaling.
const std::vector<double> kFloats = {1.0, 1.0, -1.0, -1.0, 0.5, -0.25, 2.0,  -3.0,
                                     0.3, 0.3, -0.6, 0.1,  0.7, 0.7,   1e-9, -1e-9};
// 0 and 255 are the unsigned extremes. 128 is the centre and comes out as 0, while 129 comes out
// as 256.
const std::vector<int64_t> kUnsigned8 = {0, 0, 255, 255, 128, 129, 1, 127, 200, 60};
const std::vector<int64_t> kSigned16 = {-32768, -32768, 32767, 32767, -1, 1, 12345, -23456};
const std::vector<int64_t> kSigned24 = {-0x800000, -0x800000, 0x7FFFFF, 0x7FFFFF,
                                        -1,        0xFF,      0x1234FF, -0x123456};
// With width 4 only the upper half survives: 0xFFFF >> 16 is 0 and -1 >> 16 is -1.
const std::vector<int64_t> kSigned32 = {INT32_MIN, INT32_MIN, INT32_MAX,  INT32_MAX,
                                        -1,        0xFFFF,    0x12345678, -0x12345678};

const WaveFormatRow kWaveFormats[] = {
    {"Float32Stereo", 3, 2, 8, 32, 4, {}, kFloats},
    {"Float32Mono", 3, 1, 4, 32, 4, {}, kFloats},
    {"Float64Stereo", 3, 2, 16, 64, 8, {}, kFloats},
    {"Float64Mono", 3, 1, 8, 64, 8, {}, kFloats},
    {"Int24Stereo", 1, 2, 6, 24, 3, kSigned24, {}},
    {"Int24Mono", 1, 1, 3, 24, 3, kSigned24, {}},
    {"Int16Stereo", 1, 2, 4, 16, 2, kSigned16, {}},
    {"Int16Mono", 1, 1, 2, 16, 2, kSigned16, {}},
    {"Unsigned8Stereo", 1, 2, 2, 8, 1, kUnsigned8, {}},
    {"Unsigned8Mono", 1, 1, 1, 8, 1, kUnsigned8, {}},
    {"Int32Stereo", 1, 2, 8, 32, 4, kSigned32, {}},
    {"Int32Mono", 1, 1, 4, 32, 4, kSigned32, {}},
    {"ExtensibleFloat32Stereo", 3, 2, 8, 32, 4, {}, kFloats, true},
    {"ExtensibleFloat32Mono", 3, 1, 4, 32, 4, {}, kFloats, true},
    {"ExtensibleFloat64Mono", 3, 1, 8, 64, 8, {}, kFloats, true},
    {"ExtensibleInt24Stereo", 1, 2, 6, 24, 3, kSigned24, {}, true},
    {"ExtensibleInt24Mono", 1, 1, 3, 24, 3, kSigned24, {}, true},
    {"ExtensibleInt16Mono", 1, 1, 2, 16, 2, kSigned16, {}, true},
};

void PrintTo(const WaveFormatRow& row, std::ostream* out) { *out << row.name; }

class WaveFormats : public testing::TestWithParam<WaveFormatRow> {};

// The rate is written into the header after the row builds its image, and it must come back as the
// same value in float.
TEST_P(WaveFormats, DecodesByTheConversionRules) {
  const WaveFormatRow& row = GetParam();
  DecodedSample sample;
  WaveImage image = row.image();
  image.sampleRate = 22050;
  ASSERT_TRUE(decodeWave(image.build(), sample));
  EXPECT_EQ(sample.frames, row.expectedFrames());
  EXPECT_EQ(sample.sampleRate, 22050.0f);
}

// Cut anywhere, a file is refused or gives the frames wholly present, which
// are the first frames of the whole file; once the data header is there it
// is always accepted. (Run under the sanitizers, this also shows that no cut
// makes the reader look past the end.)
TEST_P(WaveFormats, TruncatedAtEveryLengthIsRefusedOrReadAsFarAsWholeFrames) {
  const WaveFormatRow& row = GetParam();
  const WaveImage image = row.image();
  const std::vector<uint8_t> file = image.build();
  const std::vector<int16_t> whole = row.expectedFrames();
  const size_t frameBytes = static_cast<size_t>(row.width) * row.channels;
  // dataStart is the offset of the first sound byte and formatFieldsEnd the offset just past the
  // fmt fields, both as the builder lays out this image.
  const size_t dataStart = image.dataStart();
  for (size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
    DecodedSample sample;
    const bool ok = decodeWave(cut, sample);
    // Before the fmt fields are complete every cut must be refused. Between that point and
    // dataStart either outcome passes, but an accepted cut there must give no frames.
    if (length < image.formatFieldsEnd()) {
      EXPECT_FALSE(ok);
    }
    if (length >= dataStart) {
      EXPECT_TRUE(ok);
    }
    if (!ok) continue;
    // Counts only whole frames. For example, Int16Stereo has frameBytes 4, so a cut 10 bytes past
    // dataStart must give the first 2 frames.
    const size_t present = length >= dataStart ? (length - dataStart) / frameBytes : 0;
    EXPECT_EQ(sample.frames, std::vector<int16_t>(whole.begin(), whole.begin() + present));
  }
}

INSTANTIATE_TEST_SUITE_P(, WaveFormats, testing::ValuesIn(kWaveFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// 32-bit float stereo with blockAlign 8. Callers may change channels and blockAlign afterwards for
// mono.
WaveImage stereoFloat(std::vector<double> values) {
  WaveImage image;
  image.formatTag = 3;
  image.channels = 2;
  image.blockAlign = 8;
  image.bitsPerSample = 32;
  image.sound = test::floatBytes(values, false);
  return image;
}

TEST(WaveDecoding, FullScaleSixteenBitStereoWithIdenticalChannelsStaysAtFullScale) {
  WaveImage image;
  image.channels = 2;
  image.blockAlign = 4;
  image.sound = test::integerBytes({32767, 32767, -32768, -32768}, 2, false);
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(image.build(), sample));
  // (32767 + 32767) * 65535 / 131072 = 32766.49… truncates to 32766. (-65536) * 65535 / 131072 =
  // -32767.5 truncates to -32767. So identical full-scale channels lose one step at each end.
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{32766, -32767}));
}

TEST(WaveDecoding, FullScaleFloatStereoWithIdenticalChannelsComesOutAtHalfScale) {
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(stereoFloat({1.0, 1.0, -1.0, -1.0, 0.5, 0.5}).build(), sample));
  // Float pairs are summed, clamped to -1..1 and scaled by 16383.5, so 1 + 1 clamps to 1 and gives
  // 16383, the same as 0.5 + 0.5.
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{16383, -16383, 16383}));
}

TEST(WaveDecoding, TwentyFourBitMonoKeepsTheUpperSixteenBits) {
  WaveImage image;
  image.blockAlign = 3;
  image.bitsPerSample = 24;
  image.sound = test::integerBytes({0x1234FF, -1, 0x7FFFFF, -0x800000, 0xFF}, 3, false);
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(image.build(), sample));
  // Examples of keeping the upper bits: 0x7FFFFF gives 32767, -0x800000 gives -32768, 0xFF gives 0
  // and -1 stays -1.
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{0x1234, -1, 32767, -32768, 0}));
}

TEST(WaveDecoding, NotANumberBecomesSilenceAndInfinitiesClamp) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  DecodedSample stereo;
  ASSERT_TRUE(
      decodeWave(stereoFloat({kNan, 0.5, kInfinity, -kInfinity, kInfinity, 0.0}).build(), stereo));
  // NaN with 0.5 gives 0. Infinity plus minus infinity is NaN, which also gives 0. Infinity with 0
  // clamps to 1 and gives 16383.
  EXPECT_EQ(stereo.frames, (std::vector<int16_t>{0, 0, 16383}));

  WaveImage mono = stereoFloat({kNan, kInfinity, -kInfinity});
  mono.channels = 1;
  mono.blockAlign = 4;
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(mono.build(), sample));
  // In mono, +infinity clamps to 1 and gives 32767, while -infinity gives -32767.5, which
  // truncates to -32767.
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{0, 32767, -32767}));
}

TEST(WaveDecoding, FindsTheFirstFmtTextWithAPcmOrFloatTag) {
  // A chunk before the real format record holding "fmt" with another tag.
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W',  'A',
                               'V', 'E', 'j', 'u', 'n', 'k', 10, 0, 0,    0,
                               'f', 'm', 't', 0,   0,   0,   0,  0, 0x55, 0};
  WaveImage image;
  image.sound = test::integerBytes({100, -200}, 2, false);
  const std::vector<uint8_t> rest = image.build();
  // Drops the builder's 12-byte RIFF header so that the junk chunk sits between WAVE and the real
  // fmt chunk. Inside it, "fmt" is followed by a zero size and the tag 0x55.
  file.insert(file.end(), rest.begin() + 12, rest.end());
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(file, sample));
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{100, -200}));
}

// Chunks around the format record and the sound data that the reader must
// step over by their sizes, and chunk sizes that do not add up, where the
// reader falls back to looking for the tags byte by byte (as it always read
// such files). Each file holds the same four 16-bit mono frames.
struct WaveLayout {
  const char* name;
  // Edits a default 16-bit mono image in place before it is built.
  void (*arrange)(WaveImage&);
};

// "fmt " with a PCM record claiming stereo at 8000 Hz, inside a comment.
std::vector<uint8_t> commentQuotingAFormatRecord() {
  // The quoted record claims stereo 16-bit at 8000 Hz. Taking it would halve the frame count and
  // report 8000, and FindTheRealFormatAndData checks both.
  std::vector<uint8_t> text;
  ByteWriter out(text);
  test::writeTag(out, "fmt ");
  out.writeU32LE(16);
  out.writeU16LE(1);
  out.writeU16LE(2);
  out.writeU32LE(8000);
  out.writeU32LE(32000);
  out.writeU16LE(4);
  out.writeU16LE(16);
  test::writeTag(out, "metadata: snare, room, take 3");  // odd length overall
  return text;
}

std::vector<uint8_t> infoList(const std::vector<uint8_t>& comment) {
  std::vector<uint8_t> body = test::bytesOf("INFO");
  test::append(body, test::riffChunk("ICMT", comment));
  return test::riffChunk("LIST", body);
}

// A chunk header whose size runs far past the end of the file, then a few bytes.
std::vector<uint8_t> chunkClaimingTooMuch(std::string_view id) {
  // The size bytes 00 FF FF FF read little-endian are 0xFFFFFF00, far beyond the end of any image
  // here.
  std::vector<uint8_t> bytes = test::bytesOf(id);
  test::append(bytes, {0x00, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4});
  return bytes;
}

const WaveLayout kWaveLayouts[] = {
    {"ListBeforeTheFormatQuotingFmtAndData",
     [](WaveImage& w) { w.beforeFormat = infoList(commentQuotingAFormatRecord()); }},
    {"ListBetweenFormatAndDataSayingMetadata",
     [](WaveImage& w) { w.afterFormat = infoList(test::bytesOf("metadata")); }},
    {"Id3ChunkBetweenFormatAndData",
     [](WaveImage& w) {
       // The body holds the text "data", so a search for that tag would land inside this chunk.
       // Only stepping over the chunk by its size reaches the real data.
       w.afterFormat = test::riffChunk("id3 ", {'I', 'D', '3', 4, 0, 0, 'd', 'a', 't', 'a', 0x7F});
     }},
    // Only the byte-by-byte search reads these.
    {"ChunkBetweenFormatAndDataRunsPastTheEnd",
     [](WaveImage& w) { w.afterFormat = chunkClaimingTooMuch("junk"); }},
    {"ChunkBeforeTheFormatRunsPastTheEnd",
     [](WaveImage& w) { w.beforeFormat = chunkClaimingTooMuch("junk"); }},
    {"FormatSizeBelowItsFields", [](WaveImage& w) { w.claimedFormatSize = 12; }},
    {"FormatSizePastTheEnd", [](WaveImage& w) { w.claimedFormatSize = 0x7FFFFFF0; }},
};

void PrintTo(const WaveLayout& layout, std::ostream* out) { *out << layout.name; }

class WaveLayouts : public testing::TestWithParam<WaveLayout> {};

TEST_P(WaveLayouts, FindTheRealFormatAndData) {
  WaveImage image;
  // 32000 differs from the 8000 quoted in the comment chunk, so reading the wrong record would
  // show in the rate.
  image.sampleRate = 32000;
  image.sound = test::integerBytes({300, -300, 12345, -32768}, 2, false);
  GetParam().arrange(image);
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(image.build(), sample));
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{300, -300, 12345, -32768}));
  EXPECT_EQ(sample.sampleRate, 32000.0f);
}

INSTANTIATE_TEST_SUITE_P(, WaveLayouts, testing::ValuesIn(kWaveLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<uint8_t> sixteenBitMono(size_t bytes) {
  std::vector<uint8_t> sound(bytes);
  // Seven arbitrary bytes: three whole 16-bit mono frames and one spare byte. This is why most
  // accepted hostile rows expect 3 frames.
  for (size_t i = 0; i < bytes; ++i) sound[i] = static_cast<uint8_t>(i * 37 + 1);
  return sound;
}

// A format or size that does not add up: refused (nullopt) or read as this
// many frames, never past the end of the file.
struct HostileWave {
  const char* name;
  WaveImage image;
  // nullopt means decodeWave must return false. A count means it must succeed with exactly that
  // many frames.
  std::optional<size_t> frames;
};

// Starts from a default image over the seven-byte sound and applies the change, so each row names
// only what it alters.
WaveImage with(auto change) {
  WaveImage image;
  image.sound = sixteenBitMono(7);
  change(image);
  return image;
}

const HostileWave kHostileWaves[] = {
    {"ZeroChannels", with([](WaveImage& w) { w.channels = 0; }), std::nullopt},
    {"ThreeChannels", with([](WaveImage& w) { w.channels = 3; }), std::nullopt},
    {"MostChannels", with([](WaveImage& w) { w.channels = 0xFFFF; }), std::nullopt},
    {"RateZero", with([](WaveImage& w) { w.sampleRate = 0; }), std::nullopt},
    {"RateJustAboveOneMegahertz", with([](WaveImage& w) { w.sampleRate = 1'000'001; }),
     std::nullopt},
    {"RateAllOnes", with([](WaveImage& w) { w.sampleRate = 0xFFFFFFFF; }), std::nullopt},
    {"RateOneHertz", with([](WaveImage& w) { w.sampleRate = 1; }), 3},
    {"RateOneMegahertz", with([](WaveImage& w) { w.sampleRate = 1'000'000; }), 3},
    {"UnknownFormatTag", with([](WaveImage& w) { w.formatTag = 2; }), std::nullopt},
    {"ExtensibleFormatTag", with([](WaveImage& w) { w.formatTag = 0xFFFE; }), std::nullopt},
    {"ExtensibleAdpcmSubFormat", with([](WaveImage& w) {
       w.formatTag = 0xFFFE;
       w.subFormat = test::subFormatGuid(2);
     }),
     std::nullopt},
    {"ExtensibleUnknownGuid", with([](WaveImage& w) {
       w.formatTag = 0xFFFE;
       w.subFormat = test::subFormatGuid(1);
       // The result differs from the PCM GUID by one bit.
       w.subFormat->back() ^= 1;
     }),
     std::nullopt},
    {"ExtensiblePcmInAPlainSizedRecord", with([](WaveImage& w) {
       w.formatTag = 0xFFFE;
       w.subFormat = test::subFormatGuid(1);
       w.claimedFormatSize = 16;  // the GUID lies outside the record
     }),
     std::nullopt},
    {"DataSizeFarPastTheEnd", with([](WaveImage& w) { w.claimedSoundSize = 0xFFFFFFFF; }), 3},
    {"DataSizeJustPastTheEnd", with([](WaveImage& w) { w.claimedSoundSize = 9; }), 3},
    {"DataSizeShorterThanTheFile", with([](WaveImage& w) { w.claimedSoundSize = 3; }), 1},
    {"StereoDataSizePastTheEnd", with([](WaveImage& w) {
       w.channels = 2;
       w.claimedSoundSize = 0x7FFFFFFF;
     }),
     1},
    {"BlockAlignZero", with([](WaveImage& w) { w.blockAlign = 0; }), 3},
    {"BlockAlignOne", with([](WaveImage& w) { w.blockAlign = 1; }), 3},
    {"BlockAlignFive", with([](WaveImage& w) { w.blockAlign = 5; }), 3},
    {"BlockAlignLargest", with([](WaveImage& w) { w.blockAlign = 0xFFFF; }), 3},
    {"BlockAlignThreeWithSixteenBits", with([](WaveImage& w) { w.blockAlign = 3; }), 2},
    {"StereoBlockAlignSixWithSixteenBits", with([](WaveImage& w) {
       // Seven bytes hold one whole 6-byte block, so one frame.
       w.channels = 2;
       w.blockAlign = 6;
     }),
     1},
    {"Float64ShorterThanOneSample", with([](WaveImage& w) {
       // Each sample needs eight bytes but only seven are present: accepted with no frames.
       w.formatTag = 3;
       w.bitsPerSample = 64;
     }),
     0},
    {"NoDataChunk", with([](WaveImage& w) { w.withDataChunk = false; }), 0},
};

void PrintTo(const HostileWave& hostile, std::ostream* out) { *out << hostile.name; }

class HostileWaves : public testing::TestWithParam<HostileWave> {};

TEST_P(HostileWaves, AreRefusedUntouchedOrReadWithinBounds) {
  const HostileWave& hostile = GetParam();
  DecodedSample sample;
  // Sentinel values, so that a refusal can be shown to leave the output untouched.
  sample.frames = {7, 7};
  sample.sampleRate = 12345.0f;
  const bool ok = decodeWave(hostile.image.build(), sample);
  ASSERT_EQ(ok, hostile.frames.has_value());
  if (ok) {
    EXPECT_EQ(sample.frames.size(), *hostile.frames);
    // Accepted rows report the header's rate as written, 1 Hz and 1 MHz included, while 0 and
    // 1,000,001 are refused.
    EXPECT_EQ(sample.sampleRate, static_cast<float>(hostile.image.sampleRate));
  } else {
    EXPECT_EQ(sample.frames, (std::vector<int16_t>{7, 7}));
    EXPECT_EQ(sample.sampleRate, 12345.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(, HostileWaves, testing::ValuesIn(kHostileWaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vemo::drum
