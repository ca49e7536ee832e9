/*
 * Gives the chorus's identity record: its names, the declared unique id, program count and bank
 * name, and its parameter table.
 */
#include "effects/chorus/chorus_identity.h"

#include <iterator>

#include "effect_declaration.h"
#include "effects/chorus/chorus_parameters.h"

namespace vemo::effects {

// Fails the build when the parameter table and the declared parameter count differ in length.
static_assert(std::size(chorus::kParameterTable) == declared::kParameters,
              "the parameter table and the declaration in CMakeLists.txt disagree");

const EffectIdentity kChorusIdentity = {
    .effectName = "Chorus (1.31)",
    .productString = "VEMO chorus",
    .uniqueId = declared::kUniqueId,
    .numPrograms = declared::kPrograms,
    .factoryBankName = declared::kFactoryBankName,
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = chorus::kParameterTable,
};

}  // namespace vemo::effects
