// What an effect tells the frame about itself: its identity and its
// parameter table. Each effect folder defines one EffectIdentity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "effects/frame/parameter_description.h"

namespace vemo::effects {

constexpr int kMaxParameters = 16;
constexpr int kMaxPrograms = 48;
constexpr size_t kProgramNameSize = 24;

// Chunks that carry a format version in front of the values: the version as
// a float in a program chunk, as the first byte of a 4-byte header in a bank
// chunk. Such an effect still reads the unversioned form; upgrade turns the
// values of one unversioned record (parameter-index order) into the current
// meaning, in place.
struct ChunkVersion {
  int version = 0;  // 0: chunks without a version
  void (*upgrade)(float* values) = nullptr;
};

struct EffectIdentity {
  const char* effectName;     // getEffectName
  const char* productString;  // getProductString; also names the user bank's registry key
  int32_t uniqueId;
  int32_t numPrograms;
  const char* factoryBankName;  // the "PRESETS" resource
  const char* freshProgramName;
  bool receivesMidi;  // program changes by MIDI
  std::span<const ParameterDescription> parameters;
  ChunkVersion chunkVersion{};
};

}  // namespace vemo::effects
