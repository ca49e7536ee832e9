// Value texts of the knobs the flanger and the chorus share; the signature
// is the frame's DisplayFunction.
#pragma once

#include <cstddef>

namespace vemo::effects {

// "%.2fms" of 0.5 * 40^v: the flanger's base delay.
void displayFlangerTime(float value, char* text, size_t size);
// "%.2fms" of 0.5 * 600^v: the chorus's base delay.
void displayChorusTime(float value, char* text, size_t size);
// "%.2fHz" of 0.05 * 200^v: the sweep's frequency.
void displaySweepRate(float value, char* text, size_t size);

}  // namespace vemo::effects
