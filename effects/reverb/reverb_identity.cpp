/*
 * Fills the reverb's identity record for the frame from fixed names, the build's declared id,
 * program count and bank name, and the reverb's parameter table.
 */
#include "effects/reverb/reverb_identity.h"

#include <iterator>

#include "effect_declaration.h"
#include "effects/reverb/reverb_parameters.h"

namespace vemo::effects {

// Compilation stops if the table's entry count differs from the declared parameter count.
static_assert(std::size(reverb::kParameterTable) == declared::kParameters,
              "the parameter table and the declaration in CMakeLists.txt disagree");

const EffectIdentity kReverbIdentity = {
    .effectName = "Reverb (1.31)",
    .productString = "VEMO reverb",
    .uniqueId = declared::kUniqueId,
    .numPrograms = declared::kPrograms,
    .factoryBankName = declared::kFactoryBankName,
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = reverb::kParameterTable,
};

}  // namespace vemo::effects
