// VemoFilter's parameters: indices, labels and the table the frame reads
// (names, kinds, defaults in stored form, value texts). EnvStep alone stores
// a step index 0..5 (trunc(v * 5.2); the host sees index / 5).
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

// EnvStep's menu: stored 0 "1/1" .. 3 "1/8", 4 and 5 "1/16".
inline constexpr const char* kEnvStepLabels[] = {"1/1", "1/2", "1/4", "1/8", "1/16"};
// LfoWave's selector: shown in fifths (the LFO takes trunc(4v); both agree
// at the selector's 0, 0.25, .. 1).
inline constexpr const char* kLfoWaveLabels[] = {"Sin", "Square", "Saw Down", "Saw Up", "S/H"};
inline constexpr float kLfoWaveBounds[] = {0.2f, 0.4f, 0.6f, 0.8f};

// Names, kinds, defaults (stored form) and value texts, in index order.
extern const ParameterDescription kParameterTable[kParameterCount];

}  // namespace vemo::effects::filter
