// VemoFlanger's signal path: the shared swept delay with feedback.
#pragma once

#include "effects/flanger/flanger_parameters.h"
#include "effects/swept_delay/swept_delay_dsp.h"

namespace vemo::effects {

using FlangerDsp = SweptDelayDsp<flanger::Laws>;

}  // namespace vemo::effects
