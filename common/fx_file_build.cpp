/*
 * Builds the four bank and program file kinds in file order through a ByteWriter. Each builder
 * first works out the total size, reserves it and passes it to writeHeader, so the byte size in
 * the header agrees with the bytes that follow. Banks of parameter programs write every program as
 * a full 'FxCk' record, each with its own 28-byte header, through the same helper as single
 * programs.
 */
#include "common/byte_writer.h"
#include "common/fx_file.h"

namespace vemo::fx {

namespace {

constexpr size_t kReservedSize = 128;

// The 28-byte header; the byte size counts everything after its own field.
void writeHeader(ByteWriter& out, Kind kind, const Identity& identity, int32_t count,
                 size_t totalSize) {
  out.writeU32BE(kChunkMagic);
  // The magic and this field are not counted: a program of 3 parameters is 56 + 12 = 68 bytes and
  // stores 60.
  out.writeU32BE(static_cast<uint32_t>(totalSize - 8));
  out.writeI32BE(magicOf(kind));
  out.writeI32BE(identity.formatVersion);
  out.writeI32BE(identity.fxId);
  out.writeI32BE(identity.fxVersion);
  out.writeI32BE(count);
}

// 56 bytes of header and name, then 4 per float: 10 parameters give 96.
size_t paramProgramSize(size_t paramCount) { return kProgramHeaderSize + 4 * paramCount; }

void writeParamProgram(ByteWriter& out, const Identity& identity, std::string_view name,
                       std::span<const float> params, size_t paramCount) {
  writeHeader(out, Kind::ParamProgram, identity, static_cast<int32_t>(paramCount),
              paramProgramSize(paramCount));
  out.writeText(name, kNameSize);
  // The record always holds paramCount floats: with a count of 3, a program of 2 values gets a
  // trailing 0.0f and one of 5 loses its last two.
  for (size_t i = 0; i < paramCount; ++i) out.writeF32BE(i < params.size() ? params[i] : 0.0f);
}

}  // namespace

std::vector<uint8_t> buildParamProgram(const Identity& identity, std::string_view name,
                                       std::span<const float> params) {
  std::vector<uint8_t> bytes;
  bytes.reserve(paramProgramSize(params.size()));
  ByteWriter out(bytes);
  writeParamProgram(out, identity, name, params, params.size());
  return bytes;
}

std::vector<uint8_t> buildChunkProgram(const Identity& identity, int32_t programCount,
                                       std::string_view name, std::span<const uint8_t> chunk) {
  // The extra 4 bytes hold the chunk size at byte 56; the chunk starts at 60.
  const size_t total = kProgramHeaderSize + 4 + chunk.size();
  std::vector<uint8_t> bytes;
  bytes.reserve(total);
  ByteWriter out(bytes);
  writeHeader(out, Kind::ChunkProgram, identity, programCount, total);
  out.writeText(name, kNameSize);
  out.writeU32BE(static_cast<uint32_t>(chunk.size()));
  out.writeBytes(chunk);
  return bytes;
}

std::vector<uint8_t> buildParamBank(const Identity& identity,
                                    std::span<const ProgramValues> programs) {
  // No programs give paramCount 0 and a 156-byte bank with a count of 0.
  const size_t paramCount = programs.empty() ? 0 : programs.front().params.size();
  // Two programs of 4 parameters give 156 + 2 * (56 + 16) = 300 bytes in all, stored as 292.
  const size_t total = kBankHeaderSize + programs.size() * paramProgramSize(paramCount);
  std::vector<uint8_t> bytes;
  bytes.reserve(total);
  ByteWriter out(bytes);
  writeHeader(out, Kind::ParamBank, identity, static_cast<int32_t>(programs.size()), total);
  // Zero-filled reserved block, bytes 28 to 155.
  out.writeZeros(kReservedSize);
  for (const ProgramValues& program : programs) {
    writeParamProgram(out, identity, program.name, program.params, paramCount);
  }
  return bytes;
}

std::vector<uint8_t> buildChunkBank(const Identity& identity, int32_t programCount,
                                    std::span<const uint8_t> chunk) {
  // The extra 4 bytes hold the chunk size at byte 156; the chunk starts at 160.
  const size_t total = kBankHeaderSize + 4 + chunk.size();
  std::vector<uint8_t> bytes;
  bytes.reserve(total);
  ByteWriter out(bytes);
  writeHeader(out, Kind::ChunkBank, identity, programCount, total);
  out.writeZeros(kReservedSize);
  out.writeU32BE(static_cast<uint32_t>(chunk.size()));
  out.writeBytes(chunk);
  return bytes;
}

}  // namespace vemo::fx
