/*
 * Lists the flanger's six parameters with defaults and value texts taken from the shared display
 * functions; Feedback alone starts at 0, and the others start at 0.5.
 */
#include "effects/flanger/flanger_parameters.h"

#include "effects/resonant_filter/parameter_displays.h"
#include "effects/swept_delay/sweep_displays.h"

namespace vemo::effects::flanger {

extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"Time", 0.5f, displayFlangerTime}, {"Rate", 0.5f, displaySweepRate},
    {"Depth", 0.5f, displayPlainValue}, {"Feedback", 0.0f, displayPlainValue},
    {"Mix", 0.5f, displayCentred},      {"Level", 0.5f, displayLevel},
};

}  // namespace vemo::effects::flanger
