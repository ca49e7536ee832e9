// Moved to dsp/output_stage.h; this name stays for code not yet moved over.
#pragma once

#include "dsp/output_stage.h"

namespace vemo::effects {
using dsp::CrossfadeGains;
using dsp::crossfadeTargets;
using dsp::outputLevelGain;
}  // namespace vemo::effects
