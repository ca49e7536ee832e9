/*
 * Turns flanger and chorus knob values into text; at 0 both times show "0.50ms", and at 1 the
 * flanger shows "20.00ms" and the chorus "300.00ms".
 */
#include "effects/swept_delay/sweep_displays.h"

#include <cmath>
#include <cstdio>

namespace vemo::effects {

void displayFlangerTime(float value, char* text, size_t size) {
  std::snprintf(text, size, "%.2fms", 0.5 * std::pow(40.0, static_cast<double>(value)));
}

void displayChorusTime(float value, char* text, size_t size) {
  std::snprintf(text, size, "%.2fms", 0.5 * std::pow(600.0, static_cast<double>(value)));
}

void displaySweepRate(float value, char* text, size_t size) {
  // Runs from "0.05Hz" at 0 to "10.00Hz" at 1.
  std::snprintf(text, size, "%.2fHz", 0.05 * std::pow(200.0, static_cast<double>(value)));
}

}  // namespace vemo::effects
