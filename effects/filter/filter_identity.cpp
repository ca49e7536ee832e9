#include "effects/filter/filter_identity.h"

#include "effects/filter/filter_parameters.h"

namespace vemo::effects {

const EffectIdentity kFilterIdentity = {
    .effectName = "Filter (1.2)",
    .productString = "VEMO Filter",
    .uniqueId = ('9' << 24) | ('6' << 16) | ('r' << 8) | '5',
    .numPrograms = 16,
    .factoryBankName = "VemoFilter.fxb",
    .freshProgramName = "-",
    .receivesMidi = true,
    .parameters = filter::kParameterTable,
};

}  // namespace vemo::effects
