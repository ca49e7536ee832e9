#include "effects/chorus/chorus_identity.h"

#include "effects/chorus/chorus_parameters.h"

namespace vemo::effects {

const EffectIdentity kChorusIdentity = {
    .effectName = "Chorus (1.31)",
    .productString = "VEMO chorus",
    .uniqueId = ('7' << 24) | ('v' << 16) | ('6' << 8) | '0',
    .numPrograms = 48,
    .factoryBankName = "Chorus.fxb",
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = chorus::kParameterTable,
};

}  // namespace vemo::effects
