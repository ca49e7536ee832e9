#pragma once

#include "effects/frame/effect_identity.h"

namespace vemo::effects {

// One program: the stored value of each parameter and a NUL-terminated name.
struct EffectProgram {
  float values[kMaxParameters] = {};
  char name[kProgramNameSize] = {};
};

}  // namespace vemo::effects
