/*
 * Tests the reader and writer for fx preset files in four kinds. Each kind is built by its buildX
 * function, checked byte by byte at fixed offsets, parsed back, and then damaged or cut to check
 * each parser's Refusal. Every file starts with a 28-byte header of big-endian words: the magic at
 * 0, the byte size at 4, the kind at 8, the identity words at 12 to 20 and the count at 24. After
 * the header comes either a 28-byte name or a 128-byte zero block, then the values or a sized
 * chunk. The helpers read and write big-endian words at given offsets and check that parsed names
 * and chunks point into the input buffer. A parse result is therefore only usable while those
 * input bytes are alive.
 */
#include "common/fx_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "common/byte_reader.h"
#include "common/byte_writer.h"

namespace vemo::fx {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kFilterId = 0x39367235;  // '96r5'
// Shared identity for every file built here. expectHeader compares each parsed header against it
// field by field.
const Identity kIdentity{kFilterId, 3, 1};

// Reads the big-endian 32-bit word at offset, the same byte order the builders use for every
// header field.
uint32_t u32At(const Bytes& data, size_t offset) {
  ByteReader reader(data);
  reader.seek(offset);
  return reader.readU32BE();
}

// Returns exactly size raw bytes, NULs included, so a comparison also checks the padding that
// follows a name.
std::string textAt(const Bytes& data, size_t offset, size_t size) {
  return std::string(reinterpret_cast<const char*>(data.data() + offset), size);
}

// True when inner's bytes lie inside outer's buffer by address. An empty view counts as inside,
// since its pointer can be anything.
bool within(std::span<const uint8_t> inner, std::span<const uint8_t> outer) {
  return inner.empty() || (inner.data() >= outer.data() &&
                           inner.data() + inner.size() <= outer.data() + outer.size());
}

bool within(std::string_view inner, std::span<const uint8_t> outer) {
  return within(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(inner.data()), inner.size()),
      outer);
}

// byteSize leaves out the magic and the size field itself, hence fileSize - 8. count holds the
// value count for a param program, the program count for a param bank, and whatever the builder
// was given for the chunk kinds.
void expectHeader(const Header& header, Kind kind, int32_t count, size_t fileSize) {
  EXPECT_EQ(header.kind, kind);
  EXPECT_EQ(header.formatVersion, kIdentity.formatVersion);
  EXPECT_EQ(header.fxId, kIdentity.fxId);
  EXPECT_EQ(header.fxVersion, kIdentity.fxVersion);
  EXPECT_EQ(header.count, count);
  EXPECT_EQ(header.byteSize, fileSize - 8);
}

// --- layouts and round trips -------------------------------------------------

TEST(FxFile, ParamProgramLayoutAndRoundTrip) {
  // The last value is a NaN with a payload, so the round trip below is compared on bits rather
  // than with ==.
  const std::vector<float> params = {0.25f, -1.5f, 0.0f, std::bit_cast<float>(0x7FC00001u)};
  const Bytes file = buildParamProgram(kIdentity, "Warm Sweep", params);

  // 56 is the 28-byte header plus the 28-byte name. Four values make the file 72 bytes.
  ASSERT_EQ(file.size(), 56u + 4 * params.size());
  EXPECT_EQ(textAt(file, 0, 4), "CcnK");
  EXPECT_EQ(textAt(file, 8, 4), "FxCk");
  EXPECT_EQ(u32At(file, 16), static_cast<uint32_t>(kFilterId));
  EXPECT_EQ(u32At(file, 24), params.size());
  EXPECT_EQ(textAt(file, 28, 11), std::string("Warm Sweep\0", 11));
  EXPECT_EQ(u32At(file, 56), 0x3E800000u);  // 0.25f, the first value right after the name

  // A failed parse carries a Refusal, and describe turns it into text for the failure message.
  const Parsed<ParamProgramFile> parsed = parseParamProgram(file);
  ASSERT_TRUE(parsed) << describe(parsed.refusal());
  expectHeader(parsed->header, Kind::ParamProgram, 4, file.size());
  EXPECT_EQ(parsed->program.name, "Warm Sweep");
  ASSERT_EQ(parsed->program.params.size(), params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint32_t>(parsed->program.params[i]),
              std::bit_cast<uint32_t>(params[i]));
  }
  EXPECT_EQ(parsed->program.params[params.size()], 0.0f);  // outside the run
}

TEST(FxFile, ChunkProgramLayoutAndRoundTrip) {
  const Bytes chunk = {1, 2, 3, 4, 5};
  const Bytes file = buildChunkProgram(kIdentity, 16, "Init", chunk);

  // 60 is the header, the name and the 4-byte chunk size. The 5-byte chunk makes the file 65
  // bytes.
  ASSERT_EQ(file.size(), 60u + chunk.size());
  EXPECT_EQ(textAt(file, 8, 4), "FPCh");
  // The byte size counts everything after its own field: 65 - 8 = 57, which is 5 + 52.
  EXPECT_EQ(u32At(file, 4), chunk.size() + 52);
  EXPECT_EQ(u32At(file, 24), 16u);
  EXPECT_EQ(u32At(file, 56), chunk.size());
  EXPECT_EQ(Bytes(file.begin() + 60, file.end()), chunk);

  const Parsed<ChunkProgramFile> parsed = parseChunkProgram(file);
  ASSERT_TRUE(parsed) << describe(parsed.refusal());
  expectHeader(parsed->header, Kind::ChunkProgram, 16, file.size());
  EXPECT_EQ(parsed->name, "Init");
  EXPECT_EQ(Bytes(parsed->chunk.begin(), parsed->chunk.end()), chunk);
  // Pointer equality shows that the chunk is a view into file, not a copy of it.
  EXPECT_EQ(parsed->chunk.data(), file.data() + 60);
}

TEST(FxFile, ParamBankLayoutAndRoundTrip) {
  const std::vector<ProgramValues> programs = {
      {"One", {0.1f, 0.2f, 0.3f}},
      {"Two", {0.4f, 0.5f, 0.6f}},
  };
  const Bytes file = buildParamBank(kIdentity, programs);

  // Each entry is a whole param program of 56 + 4 * 3 = 68 bytes. The bank header and its 128-byte
  // zero block take 156 bytes, so two entries give 292.
  const size_t entry = 56 + 4 * 3;
  ASSERT_EQ(file.size(), 156 + 2 * entry);
  EXPECT_EQ(textAt(file, 8, 4), "FxBk");
  EXPECT_EQ(u32At(file, 24), 2u);
  EXPECT_EQ(textAt(file, 28, 128), std::string(128, '\0'));
  // Each entry is a whole program record: header, name, then the values at 56.
  for (size_t p = 0; p < 2; ++p) {
    const size_t at = 156 + p * entry;
    EXPECT_EQ(textAt(file, at, 4), "CcnK");
    EXPECT_EQ(textAt(file, at + 8, 4), "FxCk");
    // An entry's byte size leaves out its own magic and size field: 68 - 8 = 60.
    EXPECT_EQ(u32At(file, at + 4), entry - 8);
    EXPECT_EQ(u32At(file, at + 24), 3u);
    EXPECT_EQ(textAt(file, at + 28, 4), programs[p].name + '\0');
    EXPECT_EQ(u32At(file, at + 56), std::bit_cast<uint32_t>(programs[p].params[0]));
  }

  const Parsed<ParamBankFile> parsed = parseParamBank(file);
  ASSERT_TRUE(parsed) << describe(parsed.refusal());
  expectHeader(parsed->header, Kind::ParamBank, 2, file.size());
  // header.count holds the number of programs (2), while paramCount holds the programs' shared
  // value count (3).
  EXPECT_EQ(parsed->paramCount, 3);
  ASSERT_EQ(parsed->programs.size(), 2u);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(parsed->programs[p].name, programs[p].name);
    ASSERT_EQ(parsed->programs[p].params.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(parsed->programs[p].params[i], programs[p].params[i]);
  }
}

TEST(FxFile, ChunkBankLayoutAndRoundTrip) {
  Bytes chunk(1408);
  // A varying byte pattern, so a chunk read from the wrong offset would not compare equal.
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7);
  const Bytes file = buildChunkBank(kIdentity, 16, chunk);

  // 160 is the 156-byte bank head plus the 4-byte chunk size stored at 156.
  ASSERT_EQ(file.size(), 160 + chunk.size());
  EXPECT_EQ(textAt(file, 8, 4), "FBCh");
  // The words at 12, 16 and 20 come from kIdentity, and the word at 24 is the count of 16 passed
  // to the builder.
  EXPECT_EQ(u32At(file, 12), 1u);
  EXPECT_EQ(u32At(file, 16), static_cast<uint32_t>(kFilterId));
  EXPECT_EQ(u32At(file, 20), 3u);
  EXPECT_EQ(u32At(file, 24), 16u);
  EXPECT_EQ(textAt(file, 28, 128), std::string(128, '\0'));
  EXPECT_EQ(u32At(file, 156), chunk.size());

  const Parsed<ChunkBankFile> parsed = parseChunkBank(file);
  ASSERT_TRUE(parsed) << describe(parsed.refusal());
  expectHeader(parsed->header, Kind::ChunkBank, 16, file.size());
  EXPECT_EQ(parsed->chunk.data(), file.data() + 160);
  EXPECT_EQ(Bytes(parsed->chunk.begin(), parsed->chunk.end()), chunk);
}

TEST(FxFile, EmptyBanksAndProgramsRoundTrip) {
  // A zero-length chunk, an empty name and an empty program list all still parse. An empty bank
  // reports paramCount 0 because it has no first program to take the count from.
  const Bytes chunkBank = buildChunkBank(kIdentity, 0, {});
  EXPECT_TRUE(parseChunkBank(chunkBank));
  const Bytes chunkProgram = buildChunkProgram(kIdentity, 1, "", {});
  EXPECT_TRUE(parseChunkProgram(chunkProgram));
  const Bytes paramProgram = buildParamProgram(kIdentity, "", {});
  EXPECT_TRUE(parseParamProgram(paramProgram));
  const Bytes paramBank = buildParamBank(kIdentity, {});
  const Parsed<ParamBankFile> bank = parseParamBank(paramBank);
  ASSERT_TRUE(bank);
  EXPECT_TRUE(bank->programs.empty());
  EXPECT_EQ(bank->paramCount, 0);
}

// The stride is set by the first program's count of 2. The shorter program is padded with 0, and
// the longer one is cut to two values while its name is still read.
TEST(FxFile, BankProgramsAllTakeTheFirstProgramsParameterCount) {
  const std::vector<ProgramValues> programs = {
      {"Two", {0.5f, 0.75f}},
      {"Short", {0.25f}},
      {"Long", {0.1f, 0.2f, 0.3f}},
  };
  const Bytes file = buildParamBank(kIdentity, programs);
  const Parsed<ParamBankFile> parsed = parseParamBank(file);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->programs.size(), 3u);
  for (const ParamProgram& program : parsed->programs) ASSERT_EQ(program.params.size(), 2u);
  EXPECT_EQ(parsed->programs[1].params[0], 0.25f);
  EXPECT_EQ(parsed->programs[1].params[1], 0.0f);
  EXPECT_EQ(parsed->programs[2].name, "Long");
  EXPECT_EQ(parsed->programs[2].params[1], 0.2f);
}

TEST(FxFile, NamesAreCutToFitTheirFieldWithANul) {
  const std::string longName(40, 'x');
  const Bytes file = buildChunkProgram(kIdentity, 1, longName, {});
  // Index 55 is the last of the 28 name bytes that start at 28. The builder keeps 27 characters
  // and ends them with a NUL.
  EXPECT_EQ(file[28 + 27], 0);
  const Parsed<ChunkProgramFile> parsed = parseChunkProgram(file);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, std::string(27, 'x'));
}

TEST(FxFile, NameFieldWithoutNulIsReadToTheFieldEndOnly) {
  Bytes file = buildChunkProgram(kIdentity, 1, "", Bytes{7});
  // Fills all 28 name bytes with no NUL. The name must stop at the end of the field and not run
  // into the chunk size at 56.
  std::memset(file.data() + 28, 'n', 28);
  const Parsed<ChunkProgramFile> parsed = parseChunkProgram(file);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, std::string(28, 'n'));
  ASSERT_EQ(parsed->chunk.size(), 1u);
  EXPECT_EQ(parsed->chunk[0], 7);
}

// --- variants met in files from elsewhere ------------------------------------

TEST(FxFile, ChunkMagicIsAcceptedInEitherByteOrder) {
  Bytes file = buildChunkBank(kIdentity, 16, Bytes{1, 2});
  // KncC is CcnK with its bytes reversed, as a little-endian writer would store it.
  std::memcpy(file.data(), "KncC", 4);
  const Parsed<ChunkBankFile> parsed = parseChunkBank(file);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->chunk.size(), 2u);
  // Only the chunk magic: the kind is always big-endian.
  std::memcpy(file.data() + 8, "hCBF", 4);
  EXPECT_EQ(parseChunkBank(file).refusal(), Refusal::WrongKind);
}

// Program of parameters with 4 zero bytes between the name and the values, and
// a byte size of 0, as older preset files were written.
Bytes gapProgram(const std::vector<float>& params) {
  Bytes file;
  ByteWriter out(file);
  // The byte size at offset 4 is 0 here, whereas the builders fill it in.
  out.writeBytes(Bytes{'C', 'c', 'n', 'K', 0, 0, 0, 0, 'F', 'x', 'C', 'k'});
  out.writeI32BE(1);
  out.writeI32BE(kFilterId);
  out.writeI32BE(1);
  out.writeI32BE(static_cast<int32_t>(params.size()));
  out.writeText("Gap", 28);
  // The 4-byte gap moves the values to 60 instead of 56, making the file 60 + 4n bytes.
  out.writeZeros(4);
  for (float v : params) out.writeF32BE(v);
  return file;
}

TEST(FxFile, ParamProgramWithGapBeforeTheValuesIsRead) {
  // The file is 68 bytes with a byte size of 0. The parser must read the values from 60 and find
  // 0.5 and 0.25 rather than the zero gap.
  const Bytes file = gapProgram({0.5f, 0.25f});
  const Parsed<ParamProgramFile> parsed = parseParamProgram(file);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->program.name, "Gap");
  ASSERT_EQ(parsed->program.params.size(), 2u);
  EXPECT_EQ(parsed->program.params[0], 0.5f);
  EXPECT_EQ(parsed->program.params[1], 0.25f);
}

TEST(FxFile, PublishedProgramWithTrailingBytesIsNotTakenForTheGapLayout) {
  // First value 0 and four bytes more than needed: the byte size still names
  // the published layout.
  Bytes file = buildParamProgram(kIdentity, "P", std::vector<float>{0.0f, 0.5f});
  // The file grows to 68 = 60 + 4 * 2 bytes, a gap-layout size, and its first value of 0 looks
  // like the gap. However, the byte size still holds 56 from the original 64 bytes, so the values
  // are read from 56.
  file.insert(file.end(), {0x3F, 0x80, 0, 0});
  const Parsed<ParamProgramFile> parsed = parseParamProgram(file);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->program.params.size(), 2u);
  EXPECT_EQ(parsed->program.params[0], 0.0f);
  EXPECT_EQ(parsed->program.params[1], 0.5f);
}

TEST(FxFile, ChunkAtAnotherSizeOffset) {
  // A program-as-chunk file laid out like a bank (chunk size at 156).
  Bytes file = buildChunkBank(kIdentity, 1, Bytes{4, 5, 6});
  std::memcpy(file.data() + 8, "FPCh", 4);
  const Parsed<Header> header = parseHeader(file);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->kind, Kind::ChunkProgram);
  // parseSizedChunk reads a big-endian size at the given offset and expects that many bytes to
  // follow it.
  const Parsed<std::span<const uint8_t>> chunk = parseSizedChunk(file, 156);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(Bytes(chunk->begin(), chunk->end()), (Bytes{4, 5, 6}));

  // The file is 163 bytes, so a size word at 160 would need bytes up to 164.
  EXPECT_EQ(parseSizedChunk(file, file.size() - 3).refusal(), Refusal::TooShort);
  // An offset near SIZE_MAX must be refused without offset + 4 wrapping around to a small number.
  EXPECT_EQ(parseSizedChunk(file, SIZE_MAX - 2).refusal(), Refusal::TooShort);
  // Reading at 157 takes the bytes 0, 0, 3, 4 as the size 0x304 = 772, far more than the 2 bytes
  // that follow.
  EXPECT_EQ(parseSizedChunk(file, 157).refusal(), Refusal::SizeMismatch);
}

// --- refusals ----------------------------------------------------------------

void setU32At(Bytes& data, size_t offset, uint32_t value) {
  // Big-endian store, the inverse of u32At, used to overwrite counts and sizes in built files.
  data[offset] = static_cast<uint8_t>(value >> 24);
  data[offset + 1] = static_cast<uint8_t>(value >> 16);
  data[offset + 2] = static_cast<uint8_t>(value >> 8);
  data[offset + 3] = static_cast<uint8_t>(value);
}

TEST(FxFile, ForeignDataIsRefused) {
  // Empty input is refused as too short before any magic is compared.
  EXPECT_EQ(parseHeader({}).refusal(), Refusal::TooShort);
  // A 28-byte RIFF/WAVE header is long enough to hold a header, so the refusal has to come from
  // the magic rather than from the length.
  const Bytes wave = {'R', 'I', 'F',  'F', 0x24, 0, 0, 0, 'W', 'A', 'V',  'E',  'f', 'm',
                      't', ' ', 0x10, 0,   0,    0, 1, 0, 2,   0,   0x44, 0xAC, 0,   0};
  ASSERT_GE(wave.size(), kHeaderSize);
  EXPECT_EQ(parseHeader(wave).refusal(), Refusal::BadMagic);
  EXPECT_EQ(parseChunkBank(wave).refusal(), Refusal::BadMagic);

  Bytes unknownKind = buildChunkBank(kIdentity, 1, {});
  std::memcpy(unknownKind.data() + 8, "XXXX", 4);
  EXPECT_EQ(parseHeader(unknownKind).refusal(), Refusal::WrongKind);
}

TEST(FxFile, EachParserRefusesTheOtherKinds) {
  const Bytes files[] = {
      buildParamProgram(kIdentity, "a", std::vector<float>{1.0f}),
      buildChunkProgram(kIdentity, 1, "b", Bytes{1}),
      buildParamBank(kIdentity, std::vector<ProgramValues>{{"c", {1.0f}}}),
      buildChunkBank(kIdentity, 1, Bytes(200)),
  };
  for (size_t i = 0; i < 4; ++i) {
    // Each of the four files is accepted by its own parser and by no other.
    EXPECT_EQ(parseParamProgram(files[i]).ok(), i == 0);
    EXPECT_EQ(parseChunkProgram(files[i]).ok(), i == 1);
    EXPECT_EQ(parseParamBank(files[i]).ok(), i == 2);
    EXPECT_EQ(parseChunkBank(files[i]).ok(), i == 3);
    // The refusal names the kind even for the 60- and 61-byte program files, which are shorter
    // than a chunk bank's 160-byte head, so the kind is checked before the length.
    if (i != 3) {
      EXPECT_EQ(parseChunkBank(files[i]).refusal(), Refusal::WrongKind);
    }
  }
}

TEST(FxFile, CountsAndSizesThatTheDataDoesNotHoldAreRefused) {
  Bytes chunkBank = buildChunkBank(kIdentity, 1, Bytes(8));
  // The chunk bank holds 8 bytes. A stored size of 9 or of 0xFFFFFFFF must be refused as a
  // mismatch, not read past the end.
  setU32At(chunkBank, 156, 9);
  EXPECT_EQ(parseChunkBank(chunkBank).refusal(), Refusal::SizeMismatch);
  setU32At(chunkBank, 156, 0xFFFFFFFF);
  EXPECT_EQ(parseChunkBank(chunkBank).refusal(), Refusal::SizeMismatch);

  Bytes chunkProgram = buildChunkProgram(kIdentity, 1, "x", Bytes(8));
  // 0x80000000 is negative when read as a signed size and huge when read as unsigned, and it is
  // refused either way.
  setU32At(chunkProgram, 56, 0x80000000);
  EXPECT_EQ(parseChunkProgram(chunkProgram).refusal(), Refusal::SizeMismatch);

  Bytes program = buildParamProgram(kIdentity, "x", std::vector<float>{1, 2});
  // A count of 3 asks for 56 + 12 = 68 bytes against the 64 present. The later counts of -1 and
  // 0x7FFFFFFF must not let 4 * count wrap into a size that fits.
  setU32At(program, 24, 3);
  EXPECT_EQ(parseParamProgram(program).refusal(), Refusal::SizeMismatch);
  setU32At(program, 24, 0xFFFFFFFF);  // -1
  EXPECT_EQ(parseParamProgram(program).refusal(), Refusal::SizeMismatch);
  setU32At(program, 24, 0x7FFFFFFF);
  EXPECT_EQ(parseParamProgram(program).refusal(), Refusal::SizeMismatch);

  const Bytes goodBank =
      buildParamBank(kIdentity, std::vector<ProgramValues>{{"a", {1, 2}}, {"b", {3, 4}}});
  Bytes bank = goodBank;
  setU32At(bank, 24, 3);  // one program more than the data holds
  EXPECT_EQ(parseParamBank(bank).refusal(), Refusal::SizeMismatch);
  bank = goodBank;
  setU32At(bank, 24, 0x80000000);
  EXPECT_EQ(parseParamBank(bank).refusal(), Refusal::SizeMismatch);
  bank = goodBank;
  setU32At(bank, 156 + 24, 3);  // the first program's count sets the stride
  EXPECT_EQ(parseParamBank(bank).refusal(), Refusal::SizeMismatch);
  bank = goodBank;
  setU32At(bank, 24, 0x7FFFFFFF);
  setU32At(bank, 156 + 24, 0x7FFFFFFF);  // a product that overflows 64 bits
  EXPECT_EQ(parseParamBank(bank).refusal(), Refusal::SizeMismatch);
  bank = goodBank;
  // A first-program count of -1 must not produce a negative or wrapped stride.
  setU32At(bank, 156 + 24, 0xFFFFFFFF);
  EXPECT_EQ(parseParamBank(bank).refusal(), Refusal::SizeMismatch);
}

// Every prefix of a valid file is copied into a buffer of exactly its length
// (so a sanitizer build sees any read past it) and must be refused.
template <class Parse>
void expectEveryTruncationRefused(const Bytes& file, Parse parse) {
  // The whole file must parse first, so each refusal below comes from the cut alone.
  ASSERT_TRUE(parse(file));
  for (size_t length = 0; length < file.size(); ++length) {
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(parse(prefix)) << "length " << length;
  }
}

TEST(FxFile, EveryTruncationOfAValidFileIsRefused) {
  expectEveryTruncationRefused(buildParamProgram(kIdentity, "p", std::vector<float>{1, 2, 3}),
                               [](const Bytes& b) { return parseParamProgram(b).ok(); });
  expectEveryTruncationRefused(buildChunkProgram(kIdentity, 1, "c", Bytes(10, 3)),
                               [](const Bytes& b) { return parseChunkProgram(b).ok(); });
  expectEveryTruncationRefused(
      buildParamBank(kIdentity, std::vector<ProgramValues>{{"a", {1, 2}}, {"b", {3, 4}}}),
      [](const Bytes& b) { return parseParamBank(b).ok(); });
  expectEveryTruncationRefused(buildChunkBank(kIdentity, 2, Bytes(10, 3)),
                               [](const Bytes& b) { return parseChunkBank(b).ok(); });
}

TEST(FxFile, TruncatedGapProgramIsRefusedOrReadWithinItsData) {
  const Bytes file = gapProgram({1, 2, 3});
  // 68 bytes is the published layout for 3 values, while the gap file is 72 bytes.
  const size_t publishedSize = 56 + 3 * 4;
  for (size_t length = 0; length < file.size(); ++length) {
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    const Parsed<ParamProgramFile> parsed = parseParamProgram(prefix);
    // Cut by fewer than 4 bytes it is long enough for the published layout.
    EXPECT_EQ(parsed.ok(), length >= publishedSize) << "length " << length;
    if (parsed) {
      // Read as the published layout, the first value at 56 lies in the zero gap, so the prefixes
      // of 68 to 71 bytes all give 0 there.
      EXPECT_EQ(parsed->program.params.size(), 3u);
      EXPECT_EQ(parsed->program.params[0], 0.0f);
    }
  }
}

TEST(FxFile, ParsedViewsLieInsideTheData) {
  const Bytes bank =
      buildParamBank(kIdentity, std::vector<ProgramValues>{{"a", {1, 2}}, {"b", {3, 4}}});
  const Parsed<ParamBankFile> parsed = parseParamBank(bank);
  ASSERT_TRUE(parsed);
  // Each name is a view into bank, so the parse result borrows from the input buffer.
  for (const ParamProgram& program : parsed->programs) EXPECT_TRUE(within(program.name, bank));

  const Bytes program = buildChunkProgram(kIdentity, 1, "c", Bytes(10, 3));
  const Parsed<ChunkProgramFile> chunk = parseChunkProgram(program);
  ASSERT_TRUE(chunk);
  EXPECT_TRUE(within(chunk->name, program));
  EXPECT_TRUE(within(chunk->chunk, program));
}

}  // namespace
}  // namespace vemo::fx
