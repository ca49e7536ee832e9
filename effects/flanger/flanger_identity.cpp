#include "effects/flanger/flanger_identity.h"

#include "effects/flanger/flanger_parameters.h"

namespace vemo::effects {

const EffectIdentity kFlangerIdentity = {
    .effectName = "Flanger (1.31)",
    .productString = "VEMO flanger",
    .uniqueId = ('1' << 24) | ('2' << 16) | ('8' << 8) | '3',
    .numPrograms = 16,
    .factoryBankName = "Flanger.fxb",
    .freshProgramName = "--------",
    .receivesMidi = true,
    .parameters = flanger::kParameterTable,
};

}  // namespace vemo::effects
