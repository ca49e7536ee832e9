#include "effects/reverb/reverb_identity.h"

#include "effects/reverb/reverb_parameters.h"

namespace vemo::effects {

const EffectIdentity kReverbIdentity = {
    .effectName = "Reverb (1.31)",
    .productString = "VEMO reverb",
    .uniqueId = ('6' << 24) | ('x' << 16) | ('3' << 8) | '1',
    .numPrograms = 48,
    .factoryBankName = "Reverb.fxb",
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = reverb::kParameterTable,
};

}  // namespace vemo::effects
