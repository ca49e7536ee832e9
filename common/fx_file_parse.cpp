/*
 * Parses the four bank and program file kinds without copying their contents. parseHeader reads
 * the shared 28 bytes, and parseHeaderOf adds the checks of one kind: its tag, a non-negative
 * count and its fixed size. Each kind's parser then locates its payload, floats through
 * paramProgramAt and a sized chunk through parseSizedChunk. Every offset is checked against the
 * data before it is sliced, and the results hold spans and string views into the caller's data.
 */
#include "common/byte_order.h"
#include "common/byte_reader.h"
#include "common/fx_file.h"

namespace vemo::fx {

namespace {

// Packs four characters with the first in the high byte, matching a tag read big-endian; the array
// has 5 elements for the literal's closing NUL.
constexpr int32_t code(const char (&c)[5]) {
  return static_cast<int32_t>(
      (uint32_t{static_cast<uint8_t>(c[0])} << 24) | (uint32_t{static_cast<uint8_t>(c[1])} << 16) |
      (uint32_t{static_cast<uint8_t>(c[2])} << 8) | uint32_t{static_cast<uint8_t>(c[3])});
}

// The tag as a little-endian writer leaves it; only this magic is accepted reversed, and every
// later field is still read big-endian.
constexpr uint32_t kChunkMagicSwapped = static_cast<uint32_t>(code("KncC"));
static_assert(static_cast<uint32_t>(code("CcnK")) == kChunkMagic);
constexpr size_t kGapSize = 4;

std::optional<Kind> kindOf(int32_t magic) {
  for (Kind kind : {Kind::ParamProgram, Kind::ChunkProgram, Kind::ParamBank, Kind::ChunkBank}) {
    if (magicOf(kind) == magic) return kind;
  }
  return std::nullopt;
}

// Header of the given kind, with the fixed part of that kind present.
Parsed<Header> parseHeaderOf(std::span<const uint8_t> data, Kind kind, size_t fixedSize) {
  Parsed<Header> header = parseHeader(data);
  if (!header) return header;
  if (header->kind != kind) return Refusal::WrongKind;
  // Refused here so that casting count to size_t in the kind parsers cannot yield a huge count.
  if (header->count < 0) return Refusal::SizeMismatch;
  // Checked after the kind, so a 28-byte file of the right kind is TooShort and one of another
  // kind is WrongKind.
  if (data.size() < fixedSize) return Refusal::TooShort;
  return header;
}

std::string_view nameAt(std::span<const uint8_t> data, size_t offset) {
  ByteReader reader(data);
  // An offset past the end fails the seek, and the name then comes back empty.
  reader.seek(offset);
  return reader.readText(kNameSize);
}

// The 56-byte program record at `offset` followed by `paramCount` floats,
// `gap` bytes after the record; the caller has checked that all of it fits.
ParamProgram paramProgramAt(std::span<const uint8_t> data, size_t offset, size_t paramCount,
                            size_t gap) {
  return {nameAt(data, offset + kHeaderSize),
          BigEndianFloats(data.subspan(offset + kProgramHeaderSize + gap, 4 * paramCount))};
}

bool isZero(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

}  // namespace

const char* describe(Refusal refusal) noexcept {
  switch (refusal) {
    case Refusal::TooShort:
      return "too short";
    case Refusal::BadMagic:
      return "not a VST bank or program file";
    case Refusal::WrongKind:
      return "wrong kind of bank or program file";
    case Refusal::SizeMismatch:
      return "sizes do not match the data";
  }
  return "refused";
}

int32_t magicOf(Kind kind) noexcept {
  switch (kind) {
    case Kind::ParamProgram:
      return code("FxCk");
    case Kind::ChunkProgram:
      return code("FPCh");
    case Kind::ParamBank:
      return code("FxBk");
    case Kind::ChunkBank:
      return code("FBCh");
  }
  return 0;
}

float BigEndianFloats::operator[](size_t index) const noexcept {
  // size() rounds down, so a trailing partial float is never read: in 11 bytes, index 2 gives 0.
  if (index >= size()) return 0.0f;
  return byte_order::floatFromBits(byte_order::loadU32BE(bytes_.subspan(4 * index).first<4>()));
}

Parsed<Header> parseHeader(std::span<const uint8_t> data) {
  if (data.size() < kHeaderSize) return Refusal::TooShort;
  ByteReader reader(data);
  const uint32_t chunkMagic = reader.readU32BE();
  if (chunkMagic != kChunkMagic && chunkMagic != kChunkMagicSwapped) return Refusal::BadMagic;
  Header header;
  header.byteSize = reader.readU32BE();
  const std::optional<Kind> kind = kindOf(reader.readI32BE());
  if (!kind) return Refusal::WrongKind;
  header.kind = *kind;
  header.formatVersion = reader.readI32BE();
  header.fxId = reader.readI32BE();
  header.fxVersion = reader.readI32BE();
  header.count = reader.readI32BE();
  return header;
}

Parsed<ParamProgramFile> parseParamProgram(std::span<const uint8_t> data) {
  const Parsed<Header> header = parseHeaderOf(data, Kind::ParamProgram, kProgramHeaderSize);
  if (!header) return header.refusal();
  const size_t paramCount = static_cast<size_t>(header->count);
  // Worked in 64 bits so 4 * count cannot wrap where size_t is 32 bits; a count of 3 gives a
  // published end of 68 and a gap end of 72.
  const uint64_t publishedEnd = kProgramHeaderSize + 4 * uint64_t{paramCount};
  const uint64_t gapEnd = publishedEnd + kGapSize;
  // A first float of 0.0f has four zero bytes and would look like a gap; a byte size of 60 for 3
  // floats marks the published layout and rules the gap out.
  const bool sizeNamesPublished = header->byteSize == publishedEnd - 8;
  size_t gap = 0;
  // With count 3, a 72-byte file whose size field is 0 and whose bytes 56 to 59 are zero takes the
  // gap; a 68-byte file takes the published layout; 67 bytes are refused.
  if (data.size() >= gapEnd && !sizeNamesPublished &&
      isZero(data.subspan(kProgramHeaderSize, kGapSize))) {
    gap = kGapSize;
  } else if (data.size() < publishedEnd) {
    return Refusal::SizeMismatch;
  }
  return ParamProgramFile{*header, paramProgramAt(data, 0, paramCount, gap)};
}

Parsed<ChunkProgramFile> parseChunkProgram(std::span<const uint8_t> data) {
  const Parsed<Header> header = parseHeaderOf(data, Kind::ChunkProgram, kProgramHeaderSize + 4);
  if (!header) return header.refusal();
  // Bytes after the chunk are allowed and left out of the result.
  const Parsed<std::span<const uint8_t>> chunk = parseSizedChunk(data, kProgramHeaderSize);
  if (!chunk) return chunk.refusal();
  return ChunkProgramFile{*header, nameAt(data, kHeaderSize), *chunk};
}

Parsed<ParamBankFile> parseParamBank(std::span<const uint8_t> data) {
  const Parsed<Header> header = parseHeaderOf(data, Kind::ParamBank, kBankHeaderSize);
  if (!header) return header.refusal();
  ParamBankFile bank{*header, 0, {}};
  const size_t programCount = static_cast<size_t>(header->count);
  // An empty bank is accepted without reading a first program, with paramCount 0.
  if (programCount == 0) return bank;

  ByteReader reader(data);
  // 156 + 28 - 4 = 180.
  reader.seek(kBankHeaderSize + kHeaderSize - 4);  // count field of the first program
  const int32_t paramCount = reader.readI32BE();
  if (!reader.ok() || paramCount < 0) return Refusal::SizeMismatch;
  const uint64_t stride = kProgramHeaderSize + 4 * uint64_t{static_cast<uint32_t>(paramCount)};
  // Dividing instead of multiplying cannot overflow, and data.size() is at least 156 here: 300
  // bytes with 4 parameters (stride 72) hold at most 2 programs.
  if (programCount > (data.size() - kBankHeaderSize) / stride) return Refusal::SizeMismatch;

  bank.paramCount = paramCount;
  bank.programs.reserve(programCount);
  for (size_t i = 0; i < programCount; ++i) {
    // Only the name and floats of each nested record are read; its own tag and count are not
    // checked.
    bank.programs.push_back(paramProgramAt(data, kBankHeaderSize + i * static_cast<size_t>(stride),
                                           static_cast<size_t>(paramCount), 0));
  }
  return bank;
}

Parsed<ChunkBankFile> parseChunkBank(std::span<const uint8_t> data) {
  const Parsed<Header> header = parseHeaderOf(data, Kind::ChunkBank, kBankHeaderSize + 4);
  if (!header) return header.refusal();
  const Parsed<std::span<const uint8_t>> chunk = parseSizedChunk(data, kBankHeaderSize);
  if (!chunk) return chunk.refusal();
  return ChunkBankFile{*header, *chunk};
}

Parsed<std::span<const uint8_t>> parseSizedChunk(std::span<const uint8_t> data, size_t sizeOffset) {
  ByteReader reader(data);
  // A failed seek fails the read that follows, which then reports TooShort; a size field that is
  // present but names more bytes than remain gives SizeMismatch.
  reader.seek(sizeOffset);
  const uint32_t chunkSize = reader.readU32BE();
  if (!reader.ok()) return Refusal::TooShort;
  const std::span<const uint8_t> chunk = reader.readBytes(chunkSize);
  if (!reader.ok()) return Refusal::SizeMismatch;
  return chunk;
}

}  // namespace vemo::fx
