/*
 * Builds and parses the program-file wrapper around a program chunk. Writing fills an fx::Identity
 * with the unique ID and version 1 for both version fields, and leaves the header to
 * fx::buildChunkProgram with one program. Reading checks the first four header words before it
 * locates the chunk. The span that programFileChunk returns points into the caller's buffer, so
 * that buffer has to outlive it.
 */
#include "drum/files/program_file.h"

#include <string>

#include "common/byte_reader.h"
#include "common/fx_file.h"

namespace vemo::drum {
namespace {

constexpr int32_t kProgramFileVersion = 1;
constexpr uint32_t kChunkMagicSwapped = 0x4b6e6343u;  // 'CcnK' read the other way round
constexpr size_t kChunkSizeOffset = 56;
constexpr size_t kOldChunkSizeOffset = 156;

}  // namespace

std::vector<uint8_t> writeProgramFile(std::span<const uint8_t> chunk, int32_t uniqueId,
                                      std::string_view programName) {
  fx::Identity identity;
  identity.fxId = uniqueId;
  identity.fxVersion = kProgramFileVersion;
  identity.formatVersion = kProgramFileVersion;
  return fx::buildChunkProgram(identity, 1, programName, chunk);
}

std::optional<std::span<const uint8_t>> programFileChunk(std::span<const uint8_t> file) {
  ByteReader reader(file);
  const uint32_t magic = reader.readU32BE();
  const uint32_t restSize = reader.readU32BE();
  const int32_t kind = reader.readI32BE();
  const int32_t version = reader.readI32BE();
  if (!reader.ok() || (magic != fx::kChunkMagic && magic != kChunkMagicSwapped) ||
      version != kProgramFileVersion || kind != fx::magicOf(fx::Kind::ChunkProgram)) {
    return std::nullopt;
  }
  reader.seek(restSize != 0 ? kChunkSizeOffset : kOldChunkSizeOffset);
  const uint32_t chunkSize = reader.readU32BE();
  const std::span<const uint8_t> chunk = reader.readBytes(chunkSize);
  // Any read that ran past the end lands here, including a chunk size larger than the bytes that
  // follow it.
  if (!reader.ok()) return std::nullopt;
  return chunk;
}

std::string programFileRefusalText(std::string_view path) {
  return "No Compatible File !\r\n" + std::string(path);
}

}  // namespace vemo::drum
