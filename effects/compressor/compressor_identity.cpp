#include "effects/compressor/compressor_identity.h"

#include "effects/compressor/compressor_parameters.h"

namespace vemo::effects {

// Its chunks carry format version 2; the older unversioned form is still
// read, its Level converted.
const EffectIdentity kCompressorIdentity = {
    .effectName = "Compressor (1.32)",
    .productString = "VEMO compressor",
    .uniqueId = ('4' << 24) | ('9' << 16) | ('4' << 8) | '4',
    .numPrograms = 16,
    .factoryBankName = "Compressor.fxb",
    .freshProgramName = "--------",
    .receivesMidi = true,
    .parameters = compressor::kParameterTable,
    .chunkVersion = {.version = 2, .upgrade = compressor::upgradeUnversionedRecord},
};

}  // namespace vemo::effects
