/*
 * Checks the plug-in id, then the chunk layout, then parses the chunk and takes the sequencer's
 * internal-tempo entry; any failed step yields nothing.
 */
#include "tools/vemo-host/drum_program_tempo.h"

#include "drum/engine/vemo_drums.h"
#include "drum/files/program_chunk.h"

namespace vemo::host {

std::optional<double> drumProgramTempo(const ProgramFile& program) {
  if (program.pluginId != drum::kStereoUniqueId && program.pluginId != drum::kMultiOutputUniqueId) {
    return std::nullopt;
  }
  const std::span<const uint8_t> chunk = program.chunk();
  // Only the current layout is parsed; any other kind yields nothing before readProgramChunk is
  // called.
  if (drum::programChunkKind(chunk) != drum::ChunkKind::Current) return std::nullopt;
  const std::optional<drum::ProgramChunk> state = drum::readProgramChunk(chunk);
  if (!state) return std::nullopt;
  const int32_t tempo = state->sequencer[drum::kSeqInternalTempo];
  if (tempo < 1 || tempo > 999) return std::nullopt;
  return static_cast<double>(tempo);
}

}  // namespace vemo::host
