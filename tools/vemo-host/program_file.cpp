/*
 * Reads a VST program file whose program is a single opaque chunk, after checking the path on
 * disk, and returns either the whole file with the chunk's place in it or a refusal reason.
 * readProgramFile checks the file status, reads at most kMaxProgramFileSize bytes, and parses them
 * as a chunk program. When parsing fails, notAChunkProgram parses the header again on its own to
 * say what the file is instead.
 */
#include "tools/vemo-host/program_file.h"

#include <filesystem>

#include "common/fx_file.h"
#include "platform/os/file_reader.h"
#include "platform/os/utf8_path.h"

namespace vemo::host {
namespace {

// What a file that is not a chunk program is, for the refusal.
std::string notAChunkProgram(std::span<const uint8_t> data) {
  // Only called after the full parse has failed, so a header that parses as a chunk program still
  // means the file is damaged.
  const fx::Parsed<fx::Header> header = fx::parseHeader(data);
  if (!header) {
    return header.refusal() == fx::Refusal::TooShort ? "too short for a VST program file"
                                                     : "not a VST program file (no 'CcnK' header)";
  }
  // Every kind but ChunkProgram returns here. ChunkProgram falls through to the size-mismatch
  // reason, because the full parse refused it.
  switch (header->kind) {
    case fx::Kind::ParamProgram:
      return "a program of parameters ('FxCk'), not a program chunk ('FPCh')";
    case fx::Kind::ParamBank:
    case fx::Kind::ChunkBank:
      return "a bank of programs, not a program chunk ('FPCh')";
    case fx::Kind::ChunkProgram:
      break;
  }
  return "a program chunk file whose sizes do not match its length (damaged or cut short)";
}

}  // namespace

ProgramFileRead readProgramFile(const std::string& path) {
  ProgramFileRead read;
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(os::pathFromUtf8(path), error);
  // If status fails with the error code set, it reports no file at all, so unreachable paths are
  // also reported as not existing.
  if (!std::filesystem::exists(status)) {
    read.error = "does not exist";
    return read;
  }
  if (!std::filesystem::is_regular_file(status)) {
    read.error = "is not a regular file";
    return read;
  }
  // The size cap is passed to the reader, so an oversized file is refused before it is read.
  std::optional<std::vector<uint8_t>> bytes =
      os::systemFileReader().readWholeFile(path, kMaxProgramFileSize);
  if (!bytes) {
    // The shift turns bytes into MB: 64 << 20 >> 20 gives "64 MB".
    read.error =
        "cannot be read or is larger than " + std::to_string(kMaxProgramFileSize >> 20) + " MB";
    return read;
  }
  read.file.bytes = std::move(*bytes);
  // The span views the bytes after they have moved into the result, so the chunk pointer that
  // parsing returns lies inside read.file.bytes.
  const std::span<const uint8_t> data(read.file.bytes);
  const fx::Parsed<fx::ChunkProgramFile> program = fx::parseChunkProgram(data);
  if (!program) {
    read.error = "is " + notAChunkProgram(data);
    return read;
  }
  read.file.pluginId = program->header.fxId;
  read.file.name = std::string(program->name);
  // The chunk is stored as an offset, not a pointer, so ProgramFile::chunk() stays correct after
  // the result, and its vector, are moved.
  read.file.chunkOffset = static_cast<size_t>(program->chunk.data() - data.data());
  read.file.chunkSize = program->chunk.size();
  return read;
}

}  // namespace vemo::host
