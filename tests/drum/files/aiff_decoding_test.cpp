/*
 * Checks decodeAiff against files built by AiffImage. Parameterised rows cover 8-, 16- and 24-bit
 * mono and stereo, each decoded against 16-bit values worked out here and also cut at every
 * length. Hostile headers must either be refused with the output untouched or be read to a stated
 * frame count within the file. Layouts with extra chunks or sizes that do not add up must still
 * yield the real common and sound data, and two single tests fix 8-bit scaling and the empty
 * result for an unsupported sample size.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "drum/files/sample_decoding.h"
#include "tests/drum/files/sample_images.h"

namespace vemo::drum {
namespace {

using test::AiffImage;

// One stored format: channels, bits and the interleaved stored values.
struct AiffFormatRow {
  const char* name;
  int16_t channels;
  int16_t sampleBits;
  std::vector<int64_t> values;

  AiffImage image() const {
    AiffImage image;
    image.channels = channels;
    image.sampleBits = sampleBits;
    // Values are written big-endian, each in sampleBits / 8 bytes.
    image.sound = test::integerBytes(values, sampleBits / 8, /*bigEndian=*/true);
    return image;
  }

  // Brings a stored value to 16-bit scale: 8-bit 127 becomes 32512 and -128 becomes -32768; 24-bit
  // 0x7FFFFF shifts down to 32767, 0xFF to 0, and -1 stays -1.
  int64_t sixteenBitValue(int64_t stored) const {
    switch (sampleBits) {
      case 8:
        return stored * 256;
      case 24:
        return stored >> 8;
      default:
        return stored;
    }
  }

  // Mono: the 16-bit value as it is for 8- and 16-bit; 24-bit is
  // (v / 32768) * 32767.5, written here in exact integer form.
  int16_t expectedMono(int64_t v) const {
    // 32767 gives 32767 * 65535 / 65536 = 32766.5, cut to 32766; -32768 gives -32767.5, cut toward
    // zero to -32767.
    if (sampleBits == 24) return static_cast<int16_t>(v * 65535 / 65536);
    return static_cast<int16_t>(v);
  }

  std::vector<int16_t> expectedFrames() const {
    std::vector<int16_t> frames;
    // Only whole frames count, since i + channels must fit: kSigned8 gives 5 stereo or 10 mono
    // frames.
    for (size_t i = 0; i + static_cast<size_t>(channels) <= values.size(); i += channels) {
      // Each frame is one 16-bit value: mono as converted, stereo through test::expectedStereo16
      // of both converted channels.
      frames.push_back(channels == 1 ? expectedMono(sixteenBitValue(values[i]))
                                     : test::expectedStereo16(sixteenBitValue(values[i]),
                                                              sixteenBitValue(values[i + 1])));
    }
    return frames;
  }
};

const std::vector<int64_t> kSigned8 = {-128, -128, 127, 127, -1, 1, 100, -100, 0, -128};
const std::vector<int64_t> kSigned16 = {-32768, -32768, 32767, 32767, -1, 1, 12345, -23456};
// Each list opens with both extremes twice, so stereo rows start with a full-scale frame of each
// sign.
const std::vector<int64_t> kSigned24 = {-0x800000, -0x800000, 0x7FFFFF, 0x7FFFFF,
                                        -1,        0xFF,      0x1234FF, -0x123456};

const AiffFormatRow kAiffFormats[] = {
    {"Int24Stereo", 2, 24, kSigned24}, {"Int24Mono", 1, 24, kSigned24},
    {"Int16Stereo", 2, 16, kSigned16}, {"Int16Mono", 1, 16, kSigned16},
    {"Int8Stereo", 2, 8, kSigned8},    {"Int8Mono", 1, 8, kSigned8},
};

void PrintTo(const AiffFormatRow& row, std::ostream* out) { *out << row.name; }

class AiffFormats : public testing::TestWithParam<AiffFormatRow> {};

TEST_P(AiffFormats, DecodesByTheConversionRules) {
  const AiffFormatRow& row = GetParam();
  AiffImage image = row.image();
  // The rate is stored as an 80-bit extended number; 48000 must come back exactly as a float.
  image.sampleRate = test::extendedOf(48000.0);
  DecodedSample sample;
  ASSERT_TRUE(decodeAiff(image.build(), sample));
  EXPECT_EQ(sample.frames, row.expectedFrames());
  EXPECT_EQ(sample.sampleRate, 48000.0f);
}

TEST_P(AiffFormats, TruncatedAtEveryLengthIsRefusedOrReadAsFarAsWholeFrames) {
  const AiffFormatRow& row = GetParam();
  const std::vector<uint8_t> file = row.image().build();
  const std::vector<int16_t> whole = row.expectedFrames();
  // Bytes per frame: 4 for 16-bit stereo, 6 for 24-bit stereo, 1 for 8-bit mono.
  const size_t frameBytes = static_cast<size_t>(row.sampleBits / 8 * row.channels);
  for (size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
    DecodedSample sample;
    const bool ok = decodeAiff(cut, sample);
    // Up to the end of the common chunk's fields a cut file must be refused, and from the start of
    // the sound data accepted; between the two either answer is allowed.
    if (length <= test::kAiffCommonFieldsEnd) {
      EXPECT_FALSE(ok);
    }
    if (length >= test::kAiffSoundStart) {
      EXPECT_TRUE(ok);
    }
    if (!ok) continue;
    // An accepted cut yields only the frames wholly present: for 16-bit stereo, 7 bytes past the
    // sound start give 1 frame; before the sound start, none.
    const size_t present =
        length >= test::kAiffSoundStart ? (length - test::kAiffSoundStart) / frameBytes : 0;
    EXPECT_EQ(sample.frames, std::vector<int16_t>(whole.begin(), whole.begin() + present));
  }
}

INSTANTIATE_TEST_SUITE_P(, AiffFormats, testing::ValuesIn(kAiffFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// An image that does not add up: refused (nullopt) or read as this many
// frames, never past the end of the file.
struct HostileAiff {
  const char* name;
  AiffImage image;
  std::optional<size_t> frames;
};

// Each hostile image starts from seven sound bytes and changes one thing; at two bytes per frame
// that is three whole frames, as RateOneHertz expects.
AiffImage with(auto change) {
  AiffImage image;
  image.sound = {1, 2, 3, 4, 5, 6, 7};
  change(image);
  return image;
}

// The ten bytes of an extended rate: two sign-and-exponent bytes, the top mantissa byte, then
// zeros.
std::array<uint8_t, 10> rateBytes(std::array<uint8_t, 2> signAndExponent, uint8_t mantissaTop) {
  return {signAndExponent[0], signAndExponent[1], mantissaTop, 0, 0, 0, 0, 0, 0, 0};
}

// Accepted rates reach at least from 1 Hz to 1 MHz, while 0.5 Hz and 2 MHz are refused. Sizes past
// the file end read only what is there: 7 bytes give 3 mono, 1 stereo or 2 24-bit frames; a
// claimed 8 + 4 leaves 4 sound bytes after the 8 bytes of fields, 2 frames.
const HostileAiff kHostileAiffs[] = {
    {"SoundDataOffsetNotZero", with([](AiffImage& a) { a.dataOffset = 4; }), std::nullopt},
    {"FormSizeZero", with([](AiffImage& a) { a.formSize = 0; }), std::nullopt},
    {"FormSizeNegative", with([](AiffImage& a) { a.formSize = -8; }), std::nullopt},
    {"CompressedFormType", with([](AiffImage& a) { a.formType = "AIFC"; }), std::nullopt},
    {"NoCommonChunk", with([](AiffImage& a) { a.withCommonChunk = false; }), std::nullopt},
    {"OnlyTheCommonChunk", with([](AiffImage& a) { a.withSoundChunk = false; }), std::nullopt},
    {"NoSoundChunk", with([](AiffImage& a) {
       a.withSoundChunk = false;
       // A file ending after the common chunk is refused, but with another chunk after it and no
       // sound chunk it is read as 0 frames.
       a.afterCommon = {'A', 'P', 'P', 'L', 0, 0, 0, 4, 't', 'e', 's', 't'};
     }),
     0},
    {"ZeroChannels", with([](AiffImage& a) { a.channels = 0; }), std::nullopt},
    {"ThreeChannels", with([](AiffImage& a) { a.channels = 3; }), std::nullopt},
    {"NegativeChannels", with([](AiffImage& a) { a.channels = -1; }), std::nullopt},
    {"RateZero", with([](AiffImage& a) {
       a.sampleRate = rateBytes({0, 0}, 0);
     }),
     std::nullopt},
    {"RateNegative", with([](AiffImage& a) {
       a.sampleRate = rateBytes({0xC0, 0x0E}, 0xAC);
     }),
     std::nullopt},
    {"RateInfinite", with([](AiffImage& a) {
       a.sampleRate = rateBytes({0x7F, 0xFF}, 0x80);
     }),
     std::nullopt},
    {"RateNotANumber", with([](AiffImage& a) {
       a.sampleRate = rateBytes({0x7F, 0xFF}, 0xC0);
     }),
     std::nullopt},
    {"RateHalfHertz", with([](AiffImage& a) { a.sampleRate = test::extendedOf(0.5); }),
     std::nullopt},
    {"RateTwoMegahertz", with([](AiffImage& a) { a.sampleRate = test::extendedOf(2e6); }),
     std::nullopt},
    {"RateOneHertz", with([](AiffImage& a) { a.sampleRate = test::extendedOf(1.0); }), 3},
    {"RateOneMegahertz", with([](AiffImage& a) { a.sampleRate = test::extendedOf(1e6); }), 3},
    {"SoundSizeFarPastTheEnd", with([](AiffImage& a) { a.claimedChunkSize = 0xFFFFFFFF; }), 3},
    {"SoundSizeShorterThanTheFile", with([](AiffImage& a) { a.claimedChunkSize = 8 + 4; }), 2},
    {"SoundSizeBelowItsFields", with([](AiffImage& a) { a.claimedChunkSize = 4; }), 0},
    {"StereoSoundSizePastTheEnd", with([](AiffImage& a) {
       a.channels = 2;
       a.claimedChunkSize = 0x7FFFFFFF;
     }),
     1},
    {"TwentyFourBitPastTheEnd", with([](AiffImage& a) {
       a.sampleBits = 24;
       a.claimedChunkSize = 100;
     }),
     2},
    {"SampleSizeTwelve", with([](AiffImage& a) { a.sampleBits = 12; }), 0},
    {"SampleSizeThirtyTwo", with([](AiffImage& a) { a.sampleBits = 32; }), 0},
    {"SampleSizeZero", with([](AiffImage& a) { a.sampleBits = 0; }), 0},
    {"SampleSizeNegative", with([](AiffImage& a) { a.sampleBits = -16; }), 0},
};

void PrintTo(const HostileAiff& hostile, std::ostream* out) { *out << hostile.name; }

class HostileAiffs : public testing::TestWithParam<HostileAiff> {};

TEST_P(HostileAiffs, AreRefusedUntouchedOrReadWithinBounds) {
  const HostileAiff& hostile = GetParam();
  DecodedSample sample;
  // The output is filled with frames and a rate no decode gives, so a refusal that wrote anything
  // shows up.
  sample.frames = {7, 7};
  sample.sampleRate = 12345.0f;
  const bool ok = decodeAiff(hostile.image.build(), sample);
  // A row with a frame count must be accepted, a row with nullopt refused.
  ASSERT_EQ(ok, hostile.frames.has_value());
  if (ok) {
    EXPECT_EQ(sample.frames.size(), *hostile.frames);
  } else {
    EXPECT_EQ(sample.frames, (std::vector<int16_t>{7, 7}));
    EXPECT_EQ(sample.sampleRate, 12345.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(, HostileAiffs, testing::ValuesIn(kHostileAiffs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AiffDecoding, EightBitMonoIsFullScaleLikeSixteenBitMono) {
  AiffImage image;
  image.sampleBits = 8;
  image.sound = test::integerBytes({127, -128, 1, -1, 0}, 1, true);
  DecodedSample sample;
  ASSERT_TRUE(decodeAiff(image.build(), sample));
  // 8-bit mono is scaled by 256, so 127 gives 32512 and -128 reaches the full -32768, as 16-bit
  // mono does.
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{32512, -32768, 256, -256, 0}));
}

// Chunks around the common and sound-data chunks that the reader must step
// over by their sizes, and chunk sizes that do not add up, where the reader
// falls back to looking for the tags byte by byte (as it always read such
// files). Each file holds the same four 16-bit mono frames.
struct AiffLayout {
  const char* name;
  void (*arrange)(AiffImage&);
};

// A chunk header whose size runs far past the end of the file, then a few bytes.
std::vector<uint8_t> chunkClaimingTooMuch(std::string_view id) {
  std::vector<uint8_t> bytes = test::bytesOf(id);
  // Four size bytes then four data bytes; the size is far larger than what follows, so stepping
  // over the chunk by its size leaves the file.
  test::append(bytes, {0xFF, 0xFF, 0xFF, 0x00, 1, 2, 3, 4});
  return bytes;
}

// The first two quote the tags inside their data, so a search for the tags alone could match
// inside them and stepping by size must skip them; the rest break sizes so that only the
// byte-by-byte search finds the chunks.
const AiffLayout kAiffLayouts[] = {
    {"AnnotationBeforeCommonQuotingCommonAndSound",
     [](AiffImage& a) {
       a.beforeCommon = test::iffChunk("ANNO", test::bytesOf("COMM then SSND, 44.1k"));
     }},
    {"AnnotationBetweenCommonAndSoundQuotingSound",
     [](AiffImage& a) { a.afterCommon = test::iffChunk("NAME", test::bytesOf("SSND take 2")); }},
    // Only the byte-by-byte search reads these.
    {"ChunkBetweenCommonAndSoundRunsPastTheEnd",
     [](AiffImage& a) { a.afterCommon = chunkClaimingTooMuch("APPL"); }},
    {"ChunkBeforeCommonRunsPastTheEnd",
     [](AiffImage& a) { a.beforeCommon = chunkClaimingTooMuch("APPL"); }},
    {"CommonSizeBelowItsFields", [](AiffImage& a) { a.claimedCommonSize = 8; }},
    {"CommonSizePastTheEnd", [](AiffImage& a) { a.claimedCommonSize = 0x7FFFFFF0; }},
};

void PrintTo(const AiffLayout& layout, std::ostream* out) { *out << layout.name; }

class AiffLayouts : public testing::TestWithParam<AiffLayout> {};

TEST_P(AiffLayouts, FindTheRealCommonAndSoundData) {
  AiffImage image;
  image.sampleRate = test::extendedOf(32000.0);
  image.sound = test::integerBytes({300, -300, 12345, -32768}, 2, true);
  // Every layout must give back the same four frames and the 32000 Hz rate.
  GetParam().arrange(image);
  DecodedSample sample;
  ASSERT_TRUE(decodeAiff(image.build(), sample));
  EXPECT_EQ(sample.frames, (std::vector<int16_t>{300, -300, 12345, -32768}));
  EXPECT_EQ(sample.sampleRate, 32000.0f);
}

INSTANTIATE_TEST_SUITE_P(, AiffLayouts, testing::ValuesIn(kAiffLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AiffDecoding, UnsupportedSampleSizeGivesAnEmptySampleAtTheFileRate) {
  AiffImage image;
  image.sampleBits = 32;
  image.sampleRate = test::extendedOf(11025.0);
  image.sound = {1, 2, 3, 4, 5, 6, 7, 8};
  DecodedSample sample;
  // The sample already holds a frame, so the empty result shows an accepted decode clears it; the
  // 12-, 0- and negative sizes in the hostile table are likewise accepted with 0 frames.
  sample.frames = {1};
  ASSERT_TRUE(decodeAiff(image.build(), sample));
  EXPECT_TRUE(sample.frames.empty());
  // The rate is still taken from the file.
  EXPECT_EQ(sample.sampleRate, 11025.0f);
}

}  // namespace
}  // namespace vemo::drum
