/*
 * Gives the limiter's six parameter rows; only Threshold and Release have names and value texts,
 * and those reuse the laws so the host shows dB and ms.
 */
#include "effects/limiter/limiter_parameters.h"

#include <cstdio>

#include "effects/limiter/limiter_laws.h"

namespace vemo::effects::limiter {

namespace {

// The host shows the values in force, as the knobs do.
void displayThreshold(float v, char* text, size_t size) {
  // For example, v = 0.5 gives (0.5 - 1) * 20 = -10.0dB.
  std::snprintf(text, size, "%.1fdB", thresholdDb(v));
}

void displayRelease(float v, char* text, size_t size) {
  // For example, v = 0.5 gives 20 * 100^0.5 = 200.0ms.
  std::snprintf(text, size, "%.1fms", releaseMilliseconds(v));
}

}  // namespace

extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"Threshold", 1.0f, displayThreshold},
    {.name = "", .defaultValue = 1.0f, .inert = true},
    {.name = "", .defaultValue = 0.5f, .inert = true},
    {"Release", 1.0f, displayRelease},
    {.name = "", .defaultValue = 0.5f, .inert = true},
    {.name = "", .defaultValue = 0.0f, .inert = true},
};

}  // namespace vemo::effects::limiter
