/*
 * Defines the twelve parameter descriptions, each a name, a default and a function that prints a
 * 0..1 value. Switches have no printer and are marked ParameterKind::Switch.
 */
#include "effects/delay/delay_parameters.h"

#include <cmath>
#include <cstdio>

#include "effects/resonant_filter/parameter_displays.h"

namespace vemo::effects::delay {

namespace {

void displayTime(float value, char* text, size_t size) {
  // 0.05 * 50^v seconds with a trailing quote mark: 0.050 at 0, about 0.354 at 0.5, 2.500 at 1.
  std::snprintf(text, size, "%.3f\"", 0.05 * std::pow(50.0, static_cast<double>(value)));
}

void displayStep(float value, char* text, size_t size) {
  // 1 at 0, 8 at 0.5 (trunc 7.5 = 7), 16 at 1.
  std::snprintf(text, size, "%i", 1 + static_cast<int>(15.0f * value));
}

void displayCorner(float value, char* text, size_t size) {
  // Truncated to whole hertz: 10Hz at 0, about 447Hz at 0.5, 20000Hz at 1.
  std::snprintf(text, size, "%iHz",
                static_cast<int>(10.0 * std::pow(2000.0, static_cast<double>(value))));
}

}  // namespace

// Rows must follow the Parameter enum order, since the table is indexed by it.
extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"Time", 0.0f, displayTime},
    {"Step", 0.0f, displayStep},
    {"Step", 0.0f, nullptr, ParameterKind::Switch},
    {"Feedback", 0.0f, displayPlainValue},
    {"PingPong", 0.0f, nullptr, ParameterKind::Switch},
    {"Filter", 0.0f, nullptr, ParameterKind::Switch},
    {"LowCut", 0.0f, displayCorner},
    {"HiCut", 1.0f, displayCorner},
    {"Mix", 0.5f, displayCentred},
    {"Pan", 0.5f, displayCentred},
    {"Mono", 0.0f, nullptr, ParameterKind::Switch},
    {"Level", 0.5f, displayLevel},
};

}  // namespace vemo::effects::delay
