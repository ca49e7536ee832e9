// Arbitrary bytes as a program file (.fxp): the header check refuses them
// or finds a chunk inside them, and loading the file either changes nothing
// or gives the state its chunk holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "drum/files/program_chunk.h"
#include "drum/files/program_file.h"
#include "drum_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemo::drum;
  std::vector<uint8_t> bytes(data, data + size);
  const std::optional<std::span<const uint8_t>> chunk = programFileChunk(bytes);
  if (chunk && (chunk->data() < bytes.data() ||
                chunk->data() + chunk->size() > bytes.data() + bytes.size())) {
    __builtin_trap();
  }

  drum_fuzz::Rig& r = drum_fuzz::rig();
  r.files.files["/programs/fuzz.fxp"] = bytes;
  const bool loaded = r.drums->loadProgramFile("/programs/fuzz.fxp");
  if (loaded && (!chunk || !readProgramChunk(*chunk))) __builtin_trap();
  if (!loaded) checkStateIsUnchanged(r);
  r.render();
  return 0;
}
