/*
 * Lists the overdrive's six parameter rows in enum order, sharing the filter-type row and value
 * texts with the other filter-based effects.
 */
#include "effects/overdrive/overdrive_parameters.h"

#include <cmath>
#include <cstdio>

#include "effects/resonant_filter/parameter_displays.h"

namespace vemo::effects::overdrive {

namespace {

void displayPercent(float value, char* text, size_t size) {
  // The cast truncates, so 0.999 shows as 99%; passing the percent sign through %s keeps snprintf
  // from reading it as a conversion.
  std::snprintf(text, size, "%i%s", static_cast<int>(100.0f * value), "%");
}

}  // namespace

extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"OverDrive", 0.5f, displayPercent},
    kFilterTypeParameter,
    {"FilterFrequency", 1.0f, displayFilterFrequency},
    {"FilterQ", 0.5f, displayPlainValue},
    {"Mix", 1.0f, displayCentred},
    {"Level", 0.5f, displayLevel},
};

}  // namespace vemo::effects::overdrive
