#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "drum/files/sample_decoding.h"
#include "tests/drum/files/sample_images.h"

namespace vemo::drum {
namespace {

using test::WaveImage;

// One stored format: the fmt fields and the interleaved stored values
// (integers of `width` bytes, or floats for format tag 3).
struct WaveFormatRow {
  const char* name;
  uint16_t formatTag;
  uint16_t channels;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  int width;
  std::vector<int64_t> integers;
  std::vector<double> floats;

  bool isFloat() const { return formatTag == 3; }

  WaveImage image() const {
    WaveImage image;
    image.formatTag = formatTag;
    image.channels = channels;
    image.blockAlign = blockAlign;
    image.bitsPerSample = bitsPerSample;
    image.sound = isFloat() ? test::floatBytes(floats, width == 8)
                            : test::integerBytes(integers, width, /*bigEndian=*/false);
    return image;
  }

  // The 16-bit value of a stored integer: unsigned 8-bit re-centred and
  // scaled, wider ones cut to their upper 16 bits.
  int64_t sixteenBitValue(int64_t stored) const {
    switch (width) {
      case 1: return (stored - 128) * 256;
      case 3: return stored >> 8;
      case 4: return stored >> 16;
      default: return stored;
    }
  }

  double floatValue(double stored) const {
    return width == 4 ? static_cast<double>(static_cast<float>(stored)) : stored;
  }

  std::vector<int16_t> expectedFrames() const {
    std::vector<int16_t> frames;
    const size_t count = isFloat() ? floats.size() : integers.size();
    for (size_t i = 0; i + channels <= count; i += channels) {
      if (isFloat()) {
        frames.push_back(channels == 1 ? test::expectedMonoNormalised(floatValue(floats[i]))
                                       : test::expectedFloatStereo(floatValue(floats[i]),
                                                                   floatValue(floats[i + 1])));
      } else {
        frames.push_back(channels == 1
                             ? static_cast<int16_t>(sixteenBitValue(integers[i]))
                             : test::expectedStereo16(sixteenBitValue(integers[i]),
                                                      sixteenBitValue(integers[i + 1])));
      }
    }
    return frames;
  }
};

const std::vector<double> kFloats = {1.0, 1.0, -1.0, -1.0, 0.5, -0.25, 2.0, -3.0,
                                     0.3, 0.3, -0.6, 0.1, 0.7, 0.7, 1e-9, -1e-9};
const std::vector<int64_t> kUnsigned8 = {0, 0, 255, 255, 128, 129, 1, 127, 200, 60};
const std::vector<int64_t> kSigned16 = {-32768, -32768, 32767, 32767, -1, 1, 12345, -23456};
const std::vector<int64_t> kSigned24 = {-0x800000, -0x800000, 0x7FFFFF, 0x7FFFFF, -1, 0xFF,
                                        0x1234FF, -0x123456};
const std::vector<int64_t> kSigned32 = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX,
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
};

void PrintTo(const WaveFormatRow& row, std::ostream* out) { *out << row.name; }

class WaveFormats : public testing::TestWithParam<WaveFormatRow> {};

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
  const std::vector<uint8_t> file = row.image().build();
  const std::vector<int16_t> whole = row.expectedFrames();
  const size_t frameBytes = static_cast<size_t>(row.width) * row.channels;
  for (size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
    DecodedSample sample;
    const bool ok = decodeWave(cut, sample);
    if (length < test::kWaveFormatFieldsEnd) {
      EXPECT_FALSE(ok);
    }
    if (length >= test::kWaveDataStart) {
      EXPECT_TRUE(ok);
    }
    if (!ok) continue;
    const size_t present =
        length >= test::kWaveDataStart ? (length - test::kWaveDataStart) / frameBytes : 0;
    EXPECT_EQ(sample.frames, std::vector<int16_t>(whole.begin(), whole.begin() + present));
  }
}

INSTANTIATE_TEST_SUITE_P(, WaveFormats, testing::ValuesIn(kWaveFormats),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{32766, -32767}));
}

TEST(WaveDecoding, FullScaleFloatStereoWithIdenticalChannelsComesOutAtHalfScale) {
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(stereoFloat({1.0, 1.0, -1.0, -1.0, 0.5, 0.5}).build(), sample));
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{16383, -16383, 16383}));
}

TEST(WaveDecoding, TwentyFourBitMonoKeepsTheUpperSixteenBits) {
  WaveImage image;
  image.blockAlign = 3;
  image.bitsPerSample = 24;
  image.sound = test::integerBytes({0x1234FF, -1, 0x7FFFFF, -0x800000, 0xFF}, 3, false);
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(image.build(), sample));
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{0x1234, -1, 32767, -32768, 0}));
}

TEST(WaveDecoding, NotANumberBecomesSilenceAndInfinitiesClamp) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  DecodedSample stereo;
  ASSERT_TRUE(decodeWave(
      stereoFloat({kNan, 0.5, kInfinity, -kInfinity, kInfinity, 0.0}).build(), stereo));
  EXPECT_EQ(stereo.frames, (std::vector<int16_t>{0, 0, 16383}));

  WaveImage mono = stereoFloat({kNan, kInfinity, -kInfinity});
  mono.channels = 1;
  mono.blockAlign = 4;
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(mono.build(), sample));
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{0, 32767, -32767}));
}

TEST(WaveDecoding, FindsTheFirstFmtTextWithAPcmOrFloatTag) {
  // A chunk before the real format record holding "fmt" with another tag.
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                               'j', 'u', 'n', 'k', 10, 0, 0, 0, 'f', 'm', 't', 0,
                               0, 0, 0, 0, 0x55, 0};
  WaveImage image;
  image.sound = test::integerBytes({100, -200}, 2, false);
  const std::vector<uint8_t> rest = image.build();
  file.insert(file.end(), rest.begin() + 12, rest.end());
  DecodedSample sample;
  ASSERT_TRUE(decodeWave(file, sample));
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{100, -200}));
}

std::vector<uint8_t> sixteenBitMono(size_t bytes) {
  std::vector<uint8_t> sound(bytes);
  for (size_t i = 0; i < bytes; ++i) sound[i] = static_cast<uint8_t>(i * 37 + 1);
  return sound;
}

// A format or size that does not add up: refused (nullopt) or read as this
// many frames, never past the end of the file.
struct HostileWave {
  const char* name;
  WaveImage image;
  std::optional<size_t> frames;
};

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
    {"DataSizeFarPastTheEnd", with([](WaveImage& w) { w.claimedSoundSize = 0xFFFFFFFF; }), 3},
    {"DataSizeJustPastTheEnd", with([](WaveImage& w) { w.claimedSoundSize = 9; }), 3},
    {"DataSizeShorterThanTheFile", with([](WaveImage& w) { w.claimedSoundSize = 3; }), 1},
    {"StereoDataSizePastTheEnd",
     with([](WaveImage& w) {
       w.channels = 2;
       w.claimedSoundSize = 0x7FFFFFFF;
     }),
     1},
    {"BlockAlignZero", with([](WaveImage& w) { w.blockAlign = 0; }), 3},
    {"BlockAlignOne", with([](WaveImage& w) { w.blockAlign = 1; }), 3},
    {"BlockAlignFive", with([](WaveImage& w) { w.blockAlign = 5; }), 3},
    {"BlockAlignLargest", with([](WaveImage& w) { w.blockAlign = 0xFFFF; }), 3},
    {"BlockAlignThreeWithSixteenBits", with([](WaveImage& w) { w.blockAlign = 3; }), 2},
    {"StereoBlockAlignSixWithSixteenBits",
     with([](WaveImage& w) {
       w.channels = 2;
       w.blockAlign = 6;
     }),
     1},
    {"Float64ShorterThanOneSample",
     with([](WaveImage& w) {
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
  sample.frames = {7, 7};
  sample.sampleRate = 12345.0f;
  const bool ok = decodeWave(hostile.image.build(), sample);
  ASSERT_EQ(ok, hostile.frames.has_value());
  if (ok) {
    EXPECT_EQ(sample.frames.size(), *hostile.frames);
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
