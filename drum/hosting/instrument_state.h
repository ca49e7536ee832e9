// The instrument slot's block in the program chunk and in kit files. The
// chunk has no library path for the instrument, so the block carries it:
//
//   "VEMOInst" (8 bytes), the path's length (uint32, little-endian, at most
//   kMaxInstrumentPathLength), the stored path, then the instrument's own
//   state (its bank chunk, or its programs and parameters).
//
// A block without that header is a bare state, as older chunks hold it: it
// goes into the instrument already loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vemo::drum {

inline constexpr size_t kMaxInstrumentPathLength = 4096;

struct InstrumentBlock {
  std::string path;  // stored form (effect_paths.h)
  std::vector<uint8_t> state;
};

std::vector<uint8_t> wrapInstrumentState(const std::string& storedPath,
                                         std::span<const uint8_t> state);

enum class InstrumentBlockKind { Bare, Wrapped, Damaged };
// Bare or damaged blocks give no InstrumentBlock.
InstrumentBlockKind instrumentBlockKind(std::span<const uint8_t> block);
std::optional<InstrumentBlock> unwrapInstrumentState(std::span<const uint8_t> block);

}  // namespace vemo::drum
