#include "effects/limiter/limiter_parameters.h"

#include <cstdio>

#include "effects/limiter/limiter_laws.h"

namespace vemo::effects::limiter {

namespace {

// The host shows the values in force, as the knobs do.
void displayThreshold(float v, char* text, size_t size) {
  std::snprintf(text, size, "%.1fdB", thresholdDb(v));
}

void displayRelease(float v, char* text, size_t size) {
  std::snprintf(text, size, "%.1fms", releaseMilliseconds(v));
}

void displayNothing(float /*v*/, char* text, size_t size) {
  if (size > 0) text[0] = '\0';
}

}  // namespace

extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"Threshold", 1.0f, displayThreshold},       {"", 1.0f, displayNothing, false, {}, true},
    {"", 0.5f, displayNothing, false, {}, true}, {"Release", 1.0f, displayRelease},
    {"", 0.5f, displayNothing, false, {}, true}, {"", 0.0f, displayNothing, false, {}, true},
};

}  // namespace vemo::effects::limiter
