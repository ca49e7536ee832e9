/*
 * Lists the chorus's five parameters in Parameter enum order, each with default 0.5 and a display
 * function.
 */
#include "effects/chorus/chorus_parameters.h"

#include "effects/resonant_filter/parameter_displays.h"
#include "effects/swept_delay/sweep_displays.h"

namespace vemo::effects::chorus {

extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"Time", 0.5f, displayChorusTime},  {"Rate", 0.5f, displaySweepRate},
    {"Depth", 0.5f, displayPlainValue}, {"Mix", 0.5f, displayCentred},
    {"Level", 0.5f, displayLevel},
};

}  // namespace vemo::effects::chorus
