// The program chunk: the bytes of the current layout, write-read-write
// stability, the older layouts from small hand-built blocks, and blocks that
// are cut short, too long, newer or hostile.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "common/byte_writer.h"
#include "drum/files/program_chunk.h"

namespace vemo::drum {
namespace {

// Reads the four bytes at at as a little-endian unsigned word; at + 4 must not pass b.size(),
// since operator[] does no bounds check.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
// The same four bytes taken as two's complement, so a stored 0xFFFFFFFF reads as -1.
int32_t i32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(u32At(b, at));
}
// A bit-for-bit float from the little-endian word, which lets stored floats be compared exactly
// with EXPECT_EQ.
float f32At(const std::vector<uint8_t>& b, size_t at) { return std::bit_cast<float>(u32At(b, at)); }
// Text from at up to the first zero byte; a zero must occur before the end of b.
std::string textAt(const std::vector<uint8_t>& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at));
}

// A chunk in which every field differs from its neighbours.
ProgramChunk variedChunk(int tracks) {
  ProgramChunk chunk;
  chunk.tracks.resize(static_cast<size_t>(tracks));
  for (int t = 0; t < tracks; ++t) {
    ChunkTrack& track = chunk.tracks[static_cast<size_t>(t)];
    track.samplePath = "\\Samples\\drum" + std::to_string(t) + ".wav";
    for (int p = 0; p < kChunkPatterns; ++p) {
      // Ranges cycle with the pattern (minimum p % 7, maximum 6 - p % 7) and take their fill from
      // the track, so neighbouring patterns and tracks get different bytes.
      track.ranges[static_cast<size_t>(p)] = {
          static_cast<int8_t>(p % 7), static_cast<int8_t>(6 - p % 7), static_cast<int8_t>(t % 4)};
      for (int s = 0; s < kChunkSteps; ++s) {
        // Velocity stays in 0..127 and so fits int8_t; for track 1, pattern 3, step 10 it is (31 +
        // 21 + 10) % 128 = 62.
        track.velocity[static_cast<size_t>(p)][static_cast<size_t>(s)] =
            static_cast<int8_t>((t * 31 + p * 7 + s) % 128);
        track.hold[static_cast<size_t>(p)][static_cast<size_t>(s)] = static_cast<int8_t>(s % 5);
        // Fill takes the values 0, -1 and -2, so negative bytes also pass through the writer.
        track.fill[static_cast<size_t>(p)][static_cast<size_t>(s)] = static_cast<int8_t>(-(s % 3));
      }
    }
    for (int f = 0; f < kChunkTuneScaleFlags; ++f)
      track.tuneScale[static_cast<size_t>(f)] = static_cast<int8_t>((t + f) % 2);
    // Values step by 0.01 from -1.0 across tracks; for example, track 1 value 0 is 0.01 * 32 - 1 =
    // -0.68.
    for (int v = 0; v < kChunkTrackValues; ++v)
      track.values[static_cast<size_t>(v)] = 0.01f * static_cast<float>(t * 32 + v) - 1.0f;
  }
  for (int p = 0; p < kChunkPatterns; ++p) {
    // Lengths run 1, 5, ..., 61, and patterns 0, 3, 6, 9, 12 and 15 are in chain.
    chunk.length[static_cast<size_t>(p)] = 1 + p * 4;
    chunk.inChain[static_cast<size_t>(p)] = p % 3 == 0;
  }
  // Only the first 15 sequencer words are set, each to 100 + its index, so index 15 and later stay
  // 0.
  for (int i = 0; i < 15; ++i) chunk.sequencer[static_cast<size_t>(i)] = 100 + i;
  for (int i = 0; i < 18; ++i) chunk.master[static_cast<size_t>(i)] = 0.05f * static_cast<float>(i);
  for (int k = 0; k < kChunkEffectSlots; ++k) {
    ChunkPlugin& effect = chunk.effects[static_cast<size_t>(k)];
    // Slot 2 gets an empty path; each state is k * 5 bytes of 0xA0 + k, so slot 0 has none and
    // slot 3 has 15 bytes of 0xA3.
    effect.path = k == 2 ? "" : "VemoReverb" + std::to_string(k) + ".so";
    effect.program = k * 3;
    effect.state.assign(static_cast<size_t>(k * 5), static_cast<uint8_t>(0xA0 + k));
  }
  chunk.instrument.program = 9;
  // The instrument's three state bytes are written after every effect state, so they end the
  // block.
  chunk.instrument.state = {1, 2, 3};
  return chunk;
}

TEST(ProgramChunk, CurrentLayoutPutsEveryFieldAtItsOffset) {
  const ProgramChunk chunk = variedChunk(12);
  const std::vector<uint8_t> b = writeProgramChunk(chunk);
  // The blobs are the slot states 0 + 5 + 10 + 15 plus the instrument's 3; the fixed 1512 bytes
  // are a 64-byte header and a 1448-byte tail.
  const size_t blobs = 0 + 5 + 10 + 15 + 3;
  ASSERT_EQ(b.size(), 1512u + 12u * 3580u + blobs);
  EXPECT_EQ(programChunkSize(chunk), b.size());
  // The first word is the whole block's size, little-endian.
  EXPECT_EQ(u32At(b, 0), b.size());
  EXPECT_EQ(i32At(b, 4), 1480);
  // The format number again, big-endian: 0x05C8 is 1480.
  EXPECT_EQ((std::vector<uint8_t>(b.begin() + 8, b.begin() + 12)),
            (std::vector<uint8_t>{0, 0, 0x05, 0xC8}));
  // The track count sits at 12, followed by zero padding up to 32 and then the version text field
  // from 32 to 64.
  EXPECT_EQ(i32At(b, 12), 12);
  for (size_t i = 16; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(textAt(b, 32), "1.50");

  // Track records are 3580 bytes each, starting at 64: a 256-byte path, 48 range bytes at 256,
  // twelve tune-scale flags at 304, 64 steps of 48 bytes at 316, 32 floats at 3388, and 64 zero
  // bytes from 3516.
  const size_t r = 64 + 3580;  // track 1
  const ChunkTrack& t1 = chunk.tracks[1];
  EXPECT_EQ(textAt(b, r), "\\Samples\\drum1.wav");
  // Each pattern's range takes three bytes: minimum, maximum, fill.
  EXPECT_EQ(static_cast<int8_t>(b[r + 256 + 3 * 5 + 0]), t1.ranges[5].minimum);
  EXPECT_EQ(static_cast<int8_t>(b[r + 256 + 3 * 5 + 1]), t1.ranges[5].maximum);
  EXPECT_EQ(static_cast<int8_t>(b[r + 256 + 3 * 5 + 2]), t1.ranges[5].fill);
  EXPECT_EQ(static_cast<int8_t>(b[r + 304 + 11]), t1.tuneScale[11]);
  // Step 10 of pattern 3: velocity, hold and fill bytes 16 apart.
  EXPECT_EQ(static_cast<int8_t>(b[r + 316 + 48 * 10 + 3]), t1.velocity[3][10]);
  EXPECT_EQ(static_cast<int8_t>(b[r + 316 + 48 * 10 + 16 + 3]), t1.hold[3][10]);
  EXPECT_EQ(static_cast<int8_t>(b[r + 316 + 48 * 10 + 32 + 3]), t1.fill[3][10]);
  EXPECT_EQ(f32At(b, r + 3388 + 4 * kValueSynthOn), t1.values[kValueSynthOn]);
  for (size_t i = r + 3516; i < r + 3580; ++i) ASSERT_EQ(b[i], 0) << i;

  // The tail follows the last track: 16 lengths, 16 in-chain words at +64, 32 sequencer words at
  // +128, then the slot block at +256.
  const size_t tail = 64 + 12 * 3580;
  EXPECT_EQ(i32At(b, tail + 4 * 15), chunk.length[15]);
  EXPECT_EQ(i32At(b, tail + 64 + 4 * 3), 1);  // pattern 3 in chain
  // Each word holds 100 + its index, so 114 finds kSeqFillAttenuation's word at index 14.
  EXPECT_EQ(i32At(b, tail + 128 + 4 * kSeqFillAttenuation), 114);
  // Word 15 was never set, so it is written as 0.
  EXPECT_EQ(i32At(b, tail + 128 + 4 * 15), 0);
  // The slot block holds four (state size, program) pairs, the instrument's pair at +32, 32 master
  // floats at +40, four 256-byte effect paths at +168, and then the states.
  const size_t slots = tail + 256;
  EXPECT_EQ(i32At(b, slots + 8 * 3), 15);     // effect slot 3: state size
  EXPECT_EQ(i32At(b, slots + 8 * 3 + 4), 9);  // and program
  EXPECT_EQ(i32At(b, slots + 32), 3);         // instrument state size
  EXPECT_EQ(i32At(b, slots + 36), 9);
  // Master float 17 sits at +40 + 68.
  EXPECT_EQ(f32At(b, slots + 40 + 4 * 17), chunk.master[17]);
  EXPECT_EQ(textAt(b, slots + 168 + 256), "VemoReverb1.so");
  // Slot 2's empty path is written as a zero-filled field.
  EXPECT_EQ(textAt(b, slots + 168 + 512), "");
  const size_t states = slots + 168 + 1024;
  EXPECT_EQ(b[states], 0xA1);  // slot 0 has no state: slot 1's first
  // Past slot 1's 5 bytes and slot 2's 10 bytes, slot 3's state begins.
  EXPECT_EQ(b[states + 5 + 10], 0xA3);
  EXPECT_EQ((std::vector<uint8_t>(b.end() - 3, b.end())), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ProgramChunk, WriteReadWriteGivesTheSameBytes) {
  // The counts cover 12 and 8 and the two ends of the accepted range, 1 and 16; 17 is refused
  // below.
  for (int tracks : {12, 8, 1, 16}) {
    SCOPED_TRACE(tracks);
    const ProgramChunk chunk = variedChunk(tracks);
    const std::vector<uint8_t> first = writeProgramChunk(chunk);
    ASSERT_EQ(programChunkKind(first), ChunkKind::Current);
    const std::optional<ProgramChunk> read = readProgramChunk(first);
    ASSERT_TRUE(read.has_value());
    // Reading gives an equal chunk, and writing it again gives identical bytes, so no field is
    // lost or moved.
    EXPECT_EQ(*read, chunk);
    EXPECT_EQ(writeProgramChunk(*read), first);
  }
  // The current layout keeps its values whatever version text it carries.
  ProgramChunk renamed = variedChunk(8);
  renamed.versionText = "1.22";
  const std::optional<ProgramChunk> read = readProgramChunk(writeProgramChunk(renamed));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, renamed);
}

TEST(ProgramChunk, PathsThatDoNotFitTheirFieldAreWrittenEmpty) {
  ProgramChunk chunk = variedChunk(8);
  // 255 characters plus the terminating zero exactly fill the 256-byte field; 256 characters leave
  // no room for the zero.
  chunk.tracks[0].samplePath = std::string(255, 'a');
  chunk.tracks[1].samplePath = std::string(256, 'b');
  const std::optional<ProgramChunk> read = readProgramChunk(writeProgramChunk(chunk));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->tracks[0].samplePath, std::string(255, 'a'));
  EXPECT_EQ(read->tracks[1].samplePath, "");
}

TEST(ProgramChunk, RefusesBlocksThatDoNotHoldTheirLayout) {
  const std::vector<uint8_t> good = writeProgramChunk(variedChunk(12));
  // Returns a copy of the good block with the little-endian word at at replaced.
  const auto withWord = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i)
      b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  // This is the start of the slot block, as in the layout test: its first word is slot 0's state
  // size, and +32 is the instrument's.
  const size_t slots = 64 + 12 * 3580 + 256;
  // A newer format number, 1481, goes into both the little-endian word at 4 and the big-endian
  // word at 8 (0x05C9).
  std::vector<uint8_t> newer = withWord(4, 1481);
  newer[8] = 0, newer[9] = 0, newer[10] = 0x05, newer[11] = 0xC9;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  // Only the size word's two low bytes are patched; the block stays under 65536 bytes, so the high
  // bytes are already 0.
  longer[0] = static_cast<uint8_t>(longer.size()),
  longer[1] = static_cast<uint8_t>(longer.size() >> 8);
  const std::vector<uint8_t> cases[] = {
      {},
      {1, 2, 3},
      std::vector<uint8_t>(good.begin(), good.end() - 1),  // cut by one byte
      newer,
      longer,              // a byte the layout does not explain
      withWord(0, 12345),  // size word is not the size
      withWord(12, 0),     // no tracks
      withWord(12, 17),    // more tracks than there are
      withWord(12, 0x80000000u),
      withWord(slots, 0xFFFFFFFFu),  // a negative state size
      withWord(slots, 0x7FFFFFFFu),  // a state beyond the block
      withWord(slots + 32, 4),       // states that add up past the end
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(readProgramChunk(cases[i]).has_value());
  }
}

// Builds an old block from the shapes the old layouts are documented with.
struct OldBlock {
  // bytes is declared before out, so it already exists when out is bound to it; each writer call
  // appends in call order.
  std::vector<uint8_t> bytes;
  ByteWriter out{bytes};

  void path(const std::string& text) { out.writeText(text, 256); }
  // Writes the same three bytes for each of the 16 patterns.
  void ranges(int8_t minimum, int8_t maximum, int8_t fill) {
    for (int p = 0; p < 16; ++p) {
      out.writeU8(static_cast<uint8_t>(minimum));
      out.writeU8(static_cast<uint8_t>(maximum));
      out.writeU8(static_cast<uint8_t>(fill));
    }
  }
  // Every step of every pattern: velocity (hold 2 and fill 1 when carried).
  void steps(uint8_t velocity, bool holdAndFill) {
    // Steps come in step-major order, as in the current layout: for each step, 16 velocity bytes
    // (one per pattern), then 16 hold and 16 fill bytes when carried; without them each step is 16
    // bytes.
    for (int s = 0; s < 64; ++s) {
      for (int p = 0; p < 16; ++p) out.writeU8(velocity);
      if (!holdAndFill) continue;
      for (int p = 0; p < 16; ++p) out.writeU8(2);
      for (int p = 0; p < 16; ++p) out.writeU8(1);
    }
  }
  // count values, value i = base + i.
  void values(int count, float base) {
    for (int i = 0; i < count; ++i) out.writeF32LE(base + static_cast<float>(i));
  }
  // Writes the shared tail: slotPairs is 4 without the instrument pair and 5 with it, and only
  // slot 0 gets a state, made of firstStateSize zero bytes.
  void tail(int slotPairs, uint32_t firstStateSize) {
    // Pattern p's length is 16 + p, so pattern 3 reads back as 19; only pattern 2 is in chain.
    for (int p = 0; p < 16; ++p) out.writeI32LE(16 + p);  // lengths
    for (int p = 0; p < 16; ++p) out.writeI32LE(p == 2);  // in chain
    out.writeI32LE(5);                                    // selected pattern
    out.writeI32LE(2);                                    // play order
    out.writeI32LE(40);                                   // swing
    // Words 3 to 31 complete the 32-word sequencer block, with 90 at kSeqFillAttenuation and 133
    // at index 6.
    for (int i = 3; i < 32; ++i) out.writeI32LE(i == kSeqFillAttenuation ? 90 : i == 6 ? 133 : 0);
    for (int k = 0; k < slotPairs; ++k) {
      out.writeU32LE(k == 0 ? firstStateSize : 0);
      out.writeI32LE(k);
    }
    for (int i = 0; i < 32; ++i) out.writeF32LE(i < 18 ? 0.5f : 0.0f);
    // Only slot 0 gets a path; the other three 256-byte path fields are zeros.
    out.writeText("Old.dll", 256);
    out.writeZeros(768);
    out.writeZeros(firstStateSize);
  }
  // Patches the first four bytes with the block's size, little-endian, so a four-byte placeholder
  // must be written first.
  void sizeWord() {
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
      bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  }
};

TEST(ProgramChunk, OldNumberedFormatsBefore1300Carry17ValuesAndNoScaleFlags) {
  OldBlock b;
  b.out.writeU32LE(0);
  // The format number appears twice, little-endian then big-endian, as in the current header.
  b.out.writeI32LE(1299);
  b.out.writeI32BE(1299);
  // The 32-byte version text field is followed by no track count, so the records begin right after
  // it.
  b.out.writeText("1.29", 32);
  for (int t = 0; t < 8; ++t) {
    b.path("\\Samples\\old" + std::to_string(t) + ".wav");
    b.ranges(0, -1, 3);  // (0, -1) reads as (-1, -1)
    b.steps(static_cast<uint8_t>(10 + t), true);
    // Each record carries only 17 values, with no tune-scale flags and no trailing padding: 256 +
    // 48 + 3072 + 68 = 3444 bytes.
    b.values(17, 0.25f);
  }
  b.tail(4, 6);  // slot block without the instrument's pair
  b.sizeWord();
  ASSERT_EQ(programChunkKind(b.bytes), ChunkKind::Numbered);
  const std::optional<ProgramChunk> chunk = readProgramChunk(b.bytes);
  ASSERT_TRUE(chunk.has_value());
  ASSERT_EQ(chunk->tracks.size(), 8u);
  const ChunkTrack& t7 = chunk->tracks[7];
  EXPECT_EQ(t7.samplePath, "\\Samples\\old7.wav");
  EXPECT_EQ(t7.ranges[9], (ChunkRange{-1, -1, 3}));
  // Track 7's velocity byte is 10 + 7.
  EXPECT_EQ(t7.velocity[15][63], 17);
  EXPECT_EQ(t7.hold[0][0], 2);
  EXPECT_EQ(t7.fill[4][20], 1);
  // Tune-scale flags that are not carried read as 1.
  for (const int8_t flag : t7.tuneScale) EXPECT_EQ(flag, 1);
  for (int v = 0; v < 17; ++v)
    EXPECT_EQ(t7.values[static_cast<size_t>(v)], 0.25f + static_cast<float>(v)) << v;
  // Values beyond the 17 carried take defaultTrackValue.
  for (int v = 17; v < 32; ++v)
    EXPECT_EQ(t7.values[static_cast<size_t>(v)], defaultTrackValue(v)) << v;
  EXPECT_EQ(chunk->length[3], 19);
  EXPECT_EQ(chunk->inChain[2], 1);
  EXPECT_EQ(chunk->sequencer[kSeqSelectedPattern], 5);
  // Index 6 of the old sequencer block, written as 133, lands at kSeqInternalTempo.
  EXPECT_EQ(chunk->sequencer[kSeqInternalTempo], 133);
  EXPECT_EQ(chunk->sequencer[kSeqFillAttenuation], 90);
  EXPECT_EQ(chunk->master[17], 0.5f);
  EXPECT_EQ(chunk->effects[0].path, "Old.dll");
  EXPECT_EQ(chunk->effects[0].state.size(), 6u);
  EXPECT_EQ(chunk->effects[3].program, 3);
  // With only four pairs there is no instrument state.
  EXPECT_TRUE(chunk->instrument.state.empty());
}

TEST(ProgramChunk, OldNumberedFormatsFrom1300CarryScaleFlagsAndTheInstrumentPair) {
  OldBlock b;
  b.out.writeU32LE(0);
  b.out.writeI32LE(1400);
  b.out.writeI32BE(1400);
  b.out.writeText("1.40", 32);
  for (int t = 0; t < 8; ++t) {
    b.path("");
    b.ranges(1, 4, 2);
    // Twelve flags alternating 0 and 1 follow the ranges, as in the current layout.
    for (int f = 0; f < 12; ++f) b.out.writeU8(f % 2);
    b.steps(100, true);
    // All 32 values plus 64 trailing zero bytes give each record the current 3580-byte shape.
    b.values(32, 2.0f);
    b.out.writeZeros(64);
  }
  // Five pairs: the fifth, with program 4, is the instrument's.
  b.tail(5, 0);
  b.sizeWord();
  const std::optional<ProgramChunk> chunk = readProgramChunk(b.bytes);
  ASSERT_TRUE(chunk.has_value());
  ASSERT_EQ(chunk->tracks.size(), 8u);
  EXPECT_EQ(chunk->tracks[3].tuneScale[0], 0);
  EXPECT_EQ(chunk->tracks[3].tuneScale[1], 1);
  // 2.0 + 31.
  EXPECT_EQ(chunk->tracks[3].values[31], 33.0f);
  EXPECT_EQ(chunk->instrument.program, 4);
}

TEST(ProgramChunk, Version122Carries24ValuesWithKnobValuedTune) {
  OldBlock b;
  b.out.writeU32LE(0);
  b.out.writeText("1.22", 32);  // no format number: version text at 4
  for (int t = 0; t < 8; ++t) {
    b.path("kick.wav");
    b.ranges(-1, -1, 0);
    b.steps(64, true);
    // Values 0 to 3 are 0.0 to 3.0; positions 4 to 6 are written by hand, and 17 more values, 7.0
    // to 23.0, fill positions 7 to 23.
    b.values(4, 0.0f);
    b.out.writeF32LE(0.75f);  // tune knob: +6 semitones
    b.out.writeF32LE(1.0f);
    b.out.writeF32LE(0.5f);  // tune velocity knob: 6 semitones
    b.values(17, 7.0f);
  }
  b.tail(4, 0);
  b.sizeWord();
  ASSERT_EQ(programChunkKind(b.bytes), ChunkKind::TextAt4);
  const std::optional<ProgramChunk> chunk = readProgramChunk(b.bytes);
  ASSERT_TRUE(chunk.has_value());
  const ChunkTrack& t0 = chunk->tracks[0];
  EXPECT_EQ(chunk->versionText, "1.22");
  EXPECT_EQ(t0.samplePath, "kick.wav");
  // Both knob values are turned into semitones on reading: 0.75 and 0.5 each become 6.
  EXPECT_EQ(t0.values[kValueTune], 6.0f);
  EXPECT_EQ(t0.values[kValueTuneVelocity], 6.0f);
  EXPECT_EQ(t0.values[23], 23.0f);  // band 1 frequency: the last value carried
  // Values from 24 on take the default.
  EXPECT_EQ(t0.values[24], defaultTrackValue(24));
  EXPECT_EQ(t0.values[kValueSynthSampleMix], 0.5f);
}

TEST(ProgramChunk, BlocksWithoutFormatOrTextStartTheirRecordsAt4) {
  OldBlock b;
  // Only the size placeholder is written, with no format number and no text, so the first path
  // begins at byte 4.
  b.out.writeU32LE(0);
  for (int t = 0; t < 8; ++t) {
    b.path("\\s.wav");
    b.ranges(2, 5, 1);
    b.steps(3, true);
    b.values(17, 0.5f);
  }
  b.tail(4, 0);
  b.sizeWord();
  ASSERT_EQ(programChunkKind(b.bytes), ChunkKind::Plain);
  const std::optional<ProgramChunk> chunk = readProgramChunk(b.bytes);
  ASSERT_TRUE(chunk.has_value());
  EXPECT_EQ(chunk->versionText, "");
  // Value 16 is 0.5 + 16; value 17 is the first one not carried.
  EXPECT_EQ(chunk->tracks[5].values[16], 16.5f);
  EXPECT_EQ(chunk->tracks[5].values[17], 0.0f);
  EXPECT_EQ(chunk->tracks[5].ranges[0], (ChunkRange{2, 5, 1}));
}

TEST(ProgramChunk, The10828ByteKindHasVelocitiesOnlyAndAShortTail) {
  OldBlock b;
  // No size word is written, so track 0's path starts at byte 0.
  for (int t = 0; t < 8; ++t) {
    b.path(t == 0 ? "C:\\Kits\\kick.wav" : "");
    b.steps(static_cast<uint8_t>(t == 2 ? 127 : 0), false);
    // Each record is 256 path bytes, 64 × 16 velocity bytes and 14 floats, 1336 bytes in all, so 8
    // records take 10688 bytes.
    b.values(14, 0.125f);
  }
  // 16 lengths, 16 in-chain words and three sequencer words add 140 bytes, bringing the total to
  // 10828.
  for (int p = 0; p < 16; ++p) b.out.writeI32LE(32);
  for (int p = 0; p < 16; ++p) b.out.writeI32LE(1);
  // The three words read back as selected pattern 7, a 0, and swing 64.
  b.out.writeI32LE(7);
  b.out.writeI32LE(0);
  b.out.writeI32LE(64);
  ASSERT_EQ(b.bytes.size(), 10828u);
  ASSERT_EQ(programChunkKind(b.bytes), ChunkKind::Compact10828);
  const std::optional<ProgramChunk> chunk = readProgramChunk(b.bytes);
  ASSERT_TRUE(chunk.has_value());
  const ChunkTrack& t2 = chunk->tracks[2];
  EXPECT_EQ(chunk->tracks[0].samplePath, "C:\\Kits\\kick.wav");
  EXPECT_EQ(t2.velocity[9][40], 127);
  // Hold bytes that are not carried read as 1, fill bytes as 0, and ranges as a default
  // ChunkRange.
  EXPECT_EQ(t2.hold[9][40], 1);
  EXPECT_EQ(t2.fill[9][40], 0);
  EXPECT_EQ(t2.ranges[9], ChunkRange{});
  // The 14th carried value, 0.125 + 13, lands at kValueMute; the later values are filled in as
  // checked below.
  EXPECT_EQ(t2.values[kValueMute], 13.125f);
  EXPECT_EQ(t2.values[kValueRandomMinimum], -1.0f);
  EXPECT_EQ(t2.values[kValueRandomMaximum], -1.0f);
  EXPECT_EQ(t2.values[kValueChoke], 0.0f);
  EXPECT_EQ(t2.values[kValueRandomFill], 0.0f);
  EXPECT_EQ(t2.values[kValueEqFirstBand], 0.2407676f);
  EXPECT_EQ(chunk->sequencer[kSeqSelectedPattern], 7);
  EXPECT_EQ(chunk->sequencer[kSeqSwing], 64);
  // Only three sequencer words were carried, so the other sequencer and master entries take the
  // filled-in values checked next.
  EXPECT_FALSE(chunk->fullSequencerBlock);
  EXPECT_EQ(chunk->sequencer[kSeqPlaySwitch], 1);
  EXPECT_EQ(chunk->sequencer[kSeqInternalTempo], 120);
  EXPECT_EQ(chunk->sequencer[kSeqRandomAuto], 0);
  EXPECT_EQ(chunk->master[kMasterEqOn], 0.0f);
  EXPECT_EQ(chunk->master[kMasterEqFirstBand + 4], 0.707f);  // band 1 Q
  EXPECT_EQ(chunk->master[kMasterGraphFirst], 0.0f);
  // The same bytes starting with their own size are no longer this kind.
  std::vector<uint8_t> sized = b.bytes;
  // 0x2A4C little-endian is 10828, the block's own size.
  sized[0] = 0x4C, sized[1] = 0x2A, sized[2] = 0, sized[3] = 0;
  EXPECT_NE(programChunkKind(sized), ChunkKind::Compact10828);
}

TEST(ProgramChunk, PathFieldsWithoutAnEndReadAsNoPath) {
  std::vector<uint8_t> b = writeProgramChunk(variedChunk(8));
  // Filling track 0's path field at 64 with 'x' leaves no terminating zero in its 256 bytes.
  std::memset(b.data() + 64, 'x', 256);
  const std::optional<ProgramChunk> chunk = readProgramChunk(b);
  ASSERT_TRUE(chunk.has_value());
  // The block is still read: only that path becomes empty, and track 1 is untouched.
  EXPECT_EQ(chunk->tracks[0].samplePath, "");
  EXPECT_EQ(chunk->tracks[1].samplePath, "\\Samples\\drum1.wav");
}

}  // namespace
}  // namespace vemo::drum
