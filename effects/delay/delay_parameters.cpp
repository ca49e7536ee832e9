#include "effects/delay/delay_parameters.h"

#include <cmath>
#include <cstdio>

#include "effects/resonant_filter/parameter_displays.h"

namespace vemo::effects::delay {

namespace {

void displayTime(float value, char* text, size_t size) {
  std::snprintf(text, size, "%.3f\"", 0.05 * std::pow(50.0, static_cast<double>(value)));
}

void displayStep(float value, char* text, size_t size) {
  std::snprintf(text, size, "%i", 1 + static_cast<int>(15.0f * value));
}

void displayCorner(float value, char* text, size_t size) {
  std::snprintf(text, size, "%iHz",
                static_cast<int>(10.0 * std::pow(2000.0, static_cast<double>(value))));
}

void displaySwitch(float value, char* text, size_t size) {
  std::snprintf(text, size, "%s", value == 1.0f ? "on" : "off");
}

}  // namespace

extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"Time", 0.0f, displayTime},       {"Step", 0.0f, displayStep},
    {"Step", 0.0f, displaySwitch},     {"Feedback", 0.0f, displayPlainValue},
    {"PingPong", 0.0f, displaySwitch}, {"Filter", 0.0f, displaySwitch},
    {"LowCut", 0.0f, displayCorner},   {"HiCut", 1.0f, displayCorner},
    {"Mix", 0.5f, displayCentred},     {"Pan", 0.5f, displayCentred},
    {"Mono", 0.0f, displaySwitch},     {"Level", 0.5f, displayLevel},
};

}  // namespace vemo::effects::delay
