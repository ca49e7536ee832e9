// Arbitrary bytes as the slot part of a program chunk: the slot block, the
// four library paths and the plug-in states, inside an otherwise valid chunk.
// The reader takes them only within bounds; a chunk it takes is restored,
// every slot that names a library (none loads here) keeps its path, program
// and state, and writes them back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "drum/files/program_chunk.h"
#include "drum_fuzz_rig.h"

namespace {

constexpr size_t kSlotBlock = 40;
constexpr size_t kMasterBlock = 128;
constexpr size_t kPaths = 4 * 256;

// The rig's default chunk, and where its slot block starts.
const std::vector<uint8_t>& baseChunk() {
  static const std::vector<uint8_t> chunk = drum_fuzz::rig().chunk();
  return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemo::drum;
  const std::vector<uint8_t>& base = baseChunk();
  const size_t slotBlock =
      base.size() - kPaths - kMasterBlock - kSlotBlock;  // a default chunk has no states
  std::vector<uint8_t> fuzz(data, data + size);
  fuzz.resize(std::max(fuzz.size(), kSlotBlock + kPaths), 0);

  std::vector<uint8_t> bytes(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(slotBlock));
  bytes.insert(bytes.end(), fuzz.begin(), fuzz.begin() + kSlotBlock);
  bytes.insert(bytes.end(), base.begin() + static_cast<std::ptrdiff_t>(slotBlock + kSlotBlock),
               base.begin() + static_cast<std::ptrdiff_t>(slotBlock + kSlotBlock + kMasterBlock));
  bytes.insert(bytes.end(), fuzz.begin() + kSlotBlock, fuzz.end());
  const uint32_t total = static_cast<uint32_t>(bytes.size());
  std::memcpy(bytes.data(), &total, 4);

  const std::optional<ProgramChunk> chunk = readProgramChunk(bytes);
  drum_fuzz::Rig& r = drum_fuzz::rig();
  const int32_t taken = r.drums->setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), true);
  if ((taken == 1) != chunk.has_value()) __builtin_trap();
  if (!chunk) {
    drum_fuzz::checkStateIsUnchanged(r);
    return 0;
  }
  const std::optional<ProgramChunk> saved = readProgramChunk(r.chunk());
  if (!saved) __builtin_trap();
  for (size_t k = 0; k < kChunkEffectSlots; ++k) {
    const ChunkPlugin& in = chunk->effects[k];
    const ChunkPlugin& out = saved->effects[k];
    if (in.path.empty() ? !out.path.empty() || !out.state.empty() : !(in == out)) __builtin_trap();
  }
  // No instrument is loaded: its state is kept as it came.
  if (!(saved->instrument.state == chunk->instrument.state)) __builtin_trap();
  r.render();
  drum_fuzz::checkStateIsStable(r);
  return 0;
}
