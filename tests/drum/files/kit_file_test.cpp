// Drum kit files: the bytes of the current layout, round trips, the three
// older layouts, and files that are refused.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "common/byte_writer.h"
#include "drum/files/kit_file.h"

namespace vemo::drum {
namespace {

// Reads four bytes at at as a little-endian word; for example, bytes C8 05 00 00 give 0x05C8,
// which is 1480.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
// Reinterprets the bits of that word as a float, so stored values compare exactly with the floats
// that were written.
float f32At(const std::vector<uint8_t>& b, size_t at) { return std::bit_cast<float>(u32At(b, at)); }

// Builds a kit in which every value shows its place: value v of track t is t + 0.01 v, and each
// path names its track, so a value written to the wrong slot or track fails. The three random
// values keep their defaults. Flag f of track t is set when t + f is a multiple of 3.
KitFile variedKit(int tracks, size_t instrumentBytes) {
  KitFile kit;
  kit.tracks.resize(static_cast<size_t>(tracks));
  for (int t = 0; t < tracks; ++t) {
    KitTrack& track = kit.tracks[static_cast<size_t>(t)];
    track.samplePath = "\\Samples\\k" + std::to_string(t) + ".wav";
    for (int v = 0; v < kChunkTrackValues; ++v) {
      if (v == kValueRandomMinimum || v == kValueRandomMaximum || v == kValueRandomFill) continue;
      track.values[static_cast<size_t>(v)] = static_cast<float>(t) + 0.01f * static_cast<float>(v);
    }
    for (int f = 0; f < kChunkTuneScaleFlags; ++f)
      track.tuneScale[static_cast<size_t>(f)] = (t + f) % 3 == 0;
  }
  kit.instrumentState.assign(instrumentBytes, 0x5A);
  return kit;
}

TEST(KitFile, CurrentLayoutAndRoundTrip) {
  const KitFile kit = variedKit(12, 7);
  const std::vector<uint8_t> b = writeKitFile(kit);
  // The file is a 32-byte header, then the instrument state, then one 432-byte record per track:
  // 32 + 7 + 12 × 432 = 5223 bytes.
  ASSERT_EQ(b.size(), 32u + 7u + 12u * 432u);
  EXPECT_EQ(u32At(b, 0), b.size());
  EXPECT_EQ(u32At(b, 4), 12u);
  // The word at 8 is 1480, and bytes 12 to 15 hold the same number with the high byte first.
  EXPECT_EQ(u32At(b, 8), 1480u);
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 12, b.begin() + 16)),
            (std::vector<uint8_t>{0, 0, 0x05, 0xC8}));
  EXPECT_EQ(b[32], 0x5A);
  // Track 2's record starts after the header, the 7 state bytes and two records: 32 + 7 + 864 =
  // 903.
  const size_t r = 32 + 7 + 432 * 2;  // track 2
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + r)), "\\Samples\\k2.wav");
  // A record is a 256-byte path field followed by 44 four-byte words (256 + 176 = 432). Each check
  // below pairs a word slot with the value index it holds.
  const size_t values = r + 256;
  EXPECT_EQ(f32At(b, values + 4 * 0), kit.tracks[2].values[kValueLevel]);
  EXPECT_EQ(f32At(b, values + 4 * 12), kit.tracks[2].values[kValueMute]);
  EXPECT_EQ(f32At(b, values + 4 * 13), kit.tracks[2].values[kValueChoke]);
  EXPECT_EQ(f32At(b, values + 4 * 14), kit.tracks[2].values[kValueTuneScaleOn]);
  EXPECT_EQ(f32At(b, values + 4 * 25), kit.tracks[2].values[kValueEqFirstBand + 8]);
  EXPECT_EQ(f32At(b, values + 4 * 28), kit.tracks[2].values[kValuePhaseInvert]);
  for (int zero = 29; zero < 32; ++zero)
    EXPECT_EQ(u32At(b, values + 4 * static_cast<size_t>(zero)), 0u);
  EXPECT_EQ(u32At(b, values + 4 * 32), 0u);  // (2 + 0) % 3 != 0
  // For flag 1 of track 2, (2 + 1) % 3 == 0, so the word is 1.
  EXPECT_EQ(u32At(b, values + 4 * 33), 1u);

  const std::optional<KitFile> read = readKitFile(b);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, kit);
  // Writing what was read gives back the same bytes, header included.
  EXPECT_EQ(writeKitFile(*read), b);
  const std::optional<KitFile> eight = readKitFile(writeKitFile(variedKit(8, 0)));
  ASSERT_TRUE(eight.has_value());
  EXPECT_EQ(eight->tracks.size(), 8u);
  EXPECT_TRUE(eight->instrumentState.empty());
}

// An old record: a path and count values, value i = base + i, except the
// values given explicitly.
void oldRecord(ByteWriter& out, const std::string& path, size_t count, float tuneKnob,
               float tuneVelocityKnob, bool flags) {
  out.writeText(path, 256);
  for (size_t i = 0; i < count; ++i) {
    if (i == 4) {
      out.writeF32LE(tuneKnob);
    } else if (i == 6) {
      out.writeF32LE(tuneVelocityKnob);
    } else if (flags && i >= 16) {
      out.writeU32LE(i % 2 == 0 ? 0 : 1);
    } else {
      out.writeF32LE(0.5f + static_cast<float>(i));
    }
  }
}

TEST(KitFile, The2560ByteKindHasKnobTuneAndNoFlags) {
  std::vector<uint8_t> b;
  ByteWriter out(b);
  // Eight records, each a 256-byte path and 16 floats (320 bytes), with no header word: 8 × 320 =
  // 2560.
  for (int t = 0; t < 8; ++t) oldRecord(out, "\\Samples\\old.wav", 16, 0.25f, 1.0f, false);
  ASSERT_EQ(b.size(), 2560u);
  const std::optional<KitFile> kit = readKitFile(b);
  ASSERT_TRUE(kit.has_value());
  ASSERT_EQ(kit->tracks.size(), 8u);
  const KitTrack& t = kit->tracks[7];
  EXPECT_EQ(t.samplePath, "\\Samples\\old.wav");
  // The tune knob 0.25 comes back as -6, and the velocity knob 1.0 comes back as 12.
  EXPECT_EQ(t.values[kValueTune], -6.0f);
  EXPECT_EQ(t.values[kValueTuneVelocity], 12.0f);
  EXPECT_EQ(t.values[kValueMute], 12.5f);         // kit value 12
  EXPECT_EQ(t.values[kValueTuneScaleOn], 14.5f);  // kit value 14, the last used
  EXPECT_EQ(t.values[kValueSynthOn], 0.0f);       // value 15 is not used
  EXPECT_EQ(t.values[kValueSynthSampleMix], 0.5f);
  EXPECT_EQ(t.values[kValueEqFirstBand + 1], 0.707f);
  // This kind has no flags, so every flag reads as 1.
  for (const int32_t flag : t.tuneScale) EXPECT_EQ(flag, 1);
}

TEST(KitFile, The2944ByteKindCarriesFlagsAsValues16To27) {
  std::vector<uint8_t> b;
  ByteWriter out(b);
  // The leading word is the file's size: 4 + 8 × (256 + 28 × 4) = 2948.
  out.writeU32LE(2948);
  for (int t = 0; t < 8; ++t) oldRecord(out, "", 28, 0.5f, 0.0f, true);
  const std::optional<KitFile> kit = readKitFile(b);
  ASSERT_TRUE(kit.has_value());
  const KitTrack& t = kit->tracks[0];
  EXPECT_EQ(t.values[kValueTune], 0.0f);
  // Flags come from words 16 to 27: word 16 is even and gives 0, while words 17 and 27 give 1.
  EXPECT_EQ(t.tuneScale[0], 0);
  EXPECT_EQ(t.tuneScale[1], 1);
  EXPECT_EQ(t.tuneScale[11], 1);
  EXPECT_EQ(t.values[kValueEqOnSample], 0.0f);  // value 16 is a flag here
}

TEST(KitFile, HeadersThatDoNotMatchAreReadAsEightRecordsFrom4) {
  // Each case spoils one part of an otherwise current header: 16 tracks where 8 records follow,
  // format 1450 instead of 1480, or a copy of 1479 that differs from the format word.
  for (const auto& [tracks, format, copy] :
       {std::tuple{16, 1480, 1480}, std::tuple{12, 1450, 1450}, std::tuple{8, 1480, 1479}}) {
    SCOPED_TRACE(tracks);
    std::vector<uint8_t> b;
    ByteWriter out(b);
    out.writeU32LE(0);
    KitFile kit = variedKit(8, 0);
    const std::vector<uint8_t> records = writeKitFile(kit);
    out.writeBytes(std::span(records).subspan(32));  // 8 current records
    out.writeZeros(12);
    b[4] = static_cast<uint8_t>(tracks);
    b[8] = static_cast<uint8_t>(format), b[9] = static_cast<uint8_t>(format >> 8);
    b[12] = static_cast<uint8_t>(copy >> 24), b[13] = static_cast<uint8_t>(copy >> 16);
    b[14] = static_cast<uint8_t>(copy >> 8), b[15] = static_cast<uint8_t>(copy);
    // The size, 4 + 8 × 432 + 12 = 3472, fits in the two low bytes; the high two stay zero from
    // the placeholder word.
    b[0] = static_cast<uint8_t>(b.size()), b[1] = static_cast<uint8_t>(b.size() >> 8);
    const std::optional<KitFile> read = readKitFile(b);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->tracks.size(), 8u);
    // The header's words lie in the first record's path; the records after
    // it keep theirs.
    EXPECT_EQ(read->tracks[1].samplePath.substr(0, 4), "\\Sam");
  }
}

TEST(KitFile, RefusesFilesThatDoNotHoldTheirRecords) {
  const std::vector<uint8_t> good = writeKitFile(variedKit(12, 0));
  std::vector<uint8_t> wrongSize = good;
  wrongSize[0] ^= 1;
  std::vector<uint8_t> cut = good;
  cut.resize(good.size() - 1);
  std::vector<uint8_t> fewRecords = good;
  // This keeps eleven records under a header that still announces 12 tracks. The size word is
  // corrected so that only the count disagrees.
  fewRecords.resize(32 + 432 * 11);
  fewRecords[0] = static_cast<uint8_t>(fewRecords.size()),
  fewRecords[1] = static_cast<uint8_t>(fewRecords.size() >> 8);
  // Besides the three damaged copies, the cases are: no bytes, three bytes that cannot hold the
  // size word, and eight bytes whose size word matches but that hold no record.
  const std::vector<uint8_t> cases[] = {{},  {4, 0, 0},  wrongSize,
                                        cut, fewRecords, {8, 0, 0, 0, 1, 2, 3, 4}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(readKitFile(cases[i]).has_value());
  }
}

}  // namespace
}  // namespace vemo::drum
