// VemoChorus's signal path: the shared swept delay without feedback.
#pragma once

#include "effects/chorus/chorus_parameters.h"
#include "effects/swept_delay/swept_delay_dsp.h"

namespace vemo::effects {

using ChorusDsp = SweptDelayDsp<chorus::Laws>;

}  // namespace vemo::effects
