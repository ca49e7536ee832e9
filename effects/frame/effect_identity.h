// What an effect tells the frame about itself: its identity and its
// parameter table. Each effect folder defines one EffectIdentity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vemo::effects {

constexpr int kMaxParameters = 16;
constexpr int kMaxPrograms = 48;
constexpr size_t kProgramNameSize = 24;

// Writes the value text of a parameter (units included) for its stored value.
using DisplayFunction = void (*)(float stored, char* text, size_t size);

// How a host value becomes the stored value. Almost every parameter stores
// the normalised host value as it is; a step index stores trunc(v * scale)
// and answers stored / divisor to the host.
struct StepIndexForm {
  float scale = 0.0f;
  float divisor = 1.0f;
};

struct ParameterDescription {
  const char* name;
  float defaultValue;  // stored form
  DisplayFunction display;
  bool isStepIndex = false;
  StepIndexForm step{};
  // Declared for the host but without meaning: no name, getParameter answers
  // 0 and setParameter ignores it. Records and chunks still carry its value.
  bool inert = false;
};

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
