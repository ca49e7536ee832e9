// Arbitrary bytes as the drum machine's program chunk: the reader refuses
// them or reads them within bounds, what it reads writes and reads back the
// same, and the instance stays playable with a state that survives its own
// chunk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "drum/files/program_chunk.h"
#include "drum_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemo::drum;
  std::vector<uint8_t> bytes(data, data + size);
  const std::optional<ProgramChunk> chunk = readProgramChunk(bytes);
  if (chunk) {
    const std::vector<uint8_t> written = writeProgramChunk(*chunk);
    const std::optional<ProgramChunk> again = readProgramChunk(written);
    if (!again || writeProgramChunk(*again) != written) __builtin_trap();
  }

  // A 256-byte block names a folder the next chunk writes samples into: not
  // something to do with random folders of this machine.
  if (bytes.size() == 256) return 0;
  drum_fuzz::Rig& r = drum_fuzz::rig();
  const int32_t taken = r.drums->setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), true);
  // A refused block changes nothing; a taken one is one the reader reads.
  if ((taken == 1) != chunk.has_value()) __builtin_trap();
  if (taken != 1) checkStateIsUnchanged(r);
  r.render();
  if (taken == 1) checkStateIsStable(r);
  return 0;
}
