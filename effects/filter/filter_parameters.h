// VemoFilter's parameters: indices and the table the frame reads (names,
// defaults in stored form, value texts). EnvStep alone stores a step index
// 0..5 (trunc(v * 5.2); the host sees index / 5).
#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects::filter {

enum Parameter : int {
  kFilterType = 0,
  kFilterFrequency,
  kFilterQ,
  kLfoFrequency,  // switch: the LFO moves the cutoff
  kLfoQ,          // switch: the LFO moves the resonance
  kEnvAttack,
  kEnvRelease,
  kEnvDepth,
  kEnvStep,  // step index: 0 "1/1" .. 4 and 5 "1/16"
  kLfoWave,
  kLfoRate,
  kLfoDepth,
  kLfoSync,
  kMix,
  kLevel,
  kLfoLevel,  // switch: the LFO moves the output level
  kParameterCount
};

// Names, defaults (stored form) and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

}  // namespace vemo::effects::filter
