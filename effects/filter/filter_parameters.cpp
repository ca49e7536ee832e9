/*
 * Fills the filter's parameter table in index order and supplies the value texts for the envelope
 * times and the LFO period. Other knobs reuse shared display functions, while the switches,
 * EnvStep and LfoWave have no display function and carry kinds and labels instead.
 */
#include "effects/filter/filter_parameters.h"

#include <cmath>
#include <cstdio>

#include "effects/resonant_filter/parameter_displays.h"

namespace vemo::effects::filter {

namespace {

// Attack shows 2 * 1000^v ms, truncated: v = 0 shows 2ms, v = 0.5 shows 63ms and v = 1 shows
// 2000ms.
void displayAttack(float value, char* text, size_t size) {
  std::snprintf(text, size, "%ims",
                static_cast<int>(2.0 * std::pow(1000.0, static_cast<double>(value))));
}

// Release shows 10 * 1000^v ms: 10ms at 0, 316ms at 0.5 and 10000ms at 1.
void displayRelease(float value, char* text, size_t size) {
  std::snprintf(text, size, "%ims",
                static_cast<int>(10.0 * std::pow(1000.0, static_cast<double>(value))));
}

// The same law as FilterLfo::increment, shown as seconds per cycle: 25.00s at 0, 25 / 22.36 =
// 1.12s at 0.5 and 0.05s at 1.
void displayLfoPeriod(float value, char* text, size_t size) {
  std::snprintf(text, size, "%.2fs", 25.0 / std::pow(500.0, static_cast<double>(value)));
}

}  // namespace

// The order must follow the Parameter enum, because the frame reads entries by index.
extern const ParameterDescription kParameterTable[kParameterCount] = {
    kFilterTypeParameter,
    {"FilterFrequency", 0.5f, displayFilterFrequency},
    {"FilterQ", 0.5f, displayPlainValue},
    {"LfoFrequency", 0.0f, nullptr, ParameterKind::Switch},
    {"LfoQ", 0.0f, nullptr, ParameterKind::Switch},
    {"EnvAttack", 0.0f, displayAttack},
    {"EnvRelease", 0.0f, displayRelease},
    {"EnvDepth", 0.5f, displayCentred},
    {"EnvStep", 0.0f, nullptr, ParameterKind::StepIndex, {5.2f, 5.0f}, false, kEnvStepLabels},
    {"LfoWave", 0.0f, nullptr, ParameterKind::Choice, {}, false, kLfoWaveLabels, kLfoWaveBounds},
    {"LfoRate", 0.5f, displayLfoPeriod},
    {"LfoDepth", 0.0f, displayPlainValue},
    {"LfoSync", 0.0f, nullptr, ParameterKind::Switch},
    {"Mix", 0.5f, displayCentred},
    {"Level", 0.5f, displayLevel},
    {"LfoLevel", 0.0f, nullptr, ParameterKind::Switch},
};

}  // namespace vemo::effects::filter
