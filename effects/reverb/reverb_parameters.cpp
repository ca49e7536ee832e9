/*
 * Gives each reverb parameter a name, a default and a function that turns its 0..1 value into
 * text; three parameters need value texts of their own.
 */
#include "effects/reverb/reverb_parameters.h"

#include <cmath>
#include <cstdio>

#include "effects/resonant_filter/parameter_displays.h"

namespace vemo::effects::reverb {

namespace {

void displayPreDelay(float value, char* text, size_t size) {
  // The cast truncates, so 0.5 shows "75ms" and 1 shows "150ms".
  std::snprintf(text, size, "%ims", static_cast<int>(150.0f * value));
}

void displaySize(float value, char* text, size_t size) {
  // 500^value runs from "1.0m2" at 0 through "22.4m2" at 0.5 to "500.0m2" at 1.
  std::snprintf(text, size, "%.1fm2", std::pow(500.0, static_cast<double>(value)));
}

void displayLowCut(float value, char* text, size_t size) {
  // 10·2000^value runs from 10 Hz to 20000 Hz; 0.5 gives 447 Hz.
  std::snprintf(text, size, "%iHz",
                static_cast<int>(10.0 * std::pow(2000.0, static_cast<double>(value))));
}

}  // namespace

extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"PreDelay", 0.0f, displayPreDelay},   {"Size", 0.0f, displaySize},
    {"Damp", 0.0f, displayPlainValue},     {"LowCut", 0.0f, displayLowCut},
    {"EarlyRef", 0.0f, displayPlainValue}, {"Mix", 0.5f, displayCentred},
    {"Level", 0.5f, displayLevel},         {"Mono", 0.0f, nullptr, ParameterKind::Switch},
};

}  // namespace vemo::effects::reverb
