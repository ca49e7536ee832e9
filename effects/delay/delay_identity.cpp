/*
 * Builds the delay's identity record from its parameter table and the build's declared id, program
 * count and bank name. A compile-time check guards the parameter count.
 */
#include "effects/delay/delay_identity.h"

#include <iterator>

#include "effect_declaration.h"
#include "effects/delay/delay_parameters.h"

namespace vemo::effects {

// Breaks the build when kParameterCount and the declared count diverge.
static_assert(std::size(delay::kParameterTable) == declared::kParameters,
              "the parameter table and the declaration in CMakeLists.txt disagree");

const EffectIdentity kDelayIdentity = {
    .effectName = "Delay (2.1)",
    .productString = "VEMO delay",
    .uniqueId = declared::kUniqueId,
    .numPrograms = declared::kPrograms,
    .factoryBankName = declared::kFactoryBankName,
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = delay::kParameterTable,
};

}  // namespace vemo::effects
