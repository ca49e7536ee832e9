#include "effects/filter/filter_parameters.h"

#include <cmath>
#include <cstdio>

#include "effects/resonant_filter/parameter_displays.h"

namespace vemo::effects::filter {

namespace {

void displaySwitch(float value, char* text, size_t size) {
  std::snprintf(text, size, "%s", value == 1.0f ? "on" : "off");
}

void displayAttack(float value, char* text, size_t size) {
  std::snprintf(text, size, "%ims",
                static_cast<int>(2.0 * std::pow(1000.0, static_cast<double>(value))));
}

void displayRelease(float value, char* text, size_t size) {
  std::snprintf(text, size, "%ims",
                static_cast<int>(10.0 * std::pow(1000.0, static_cast<double>(value))));
}

void displayEnvStep(float stored, char* text, size_t size) {
  static const char* const kSteps[] = {"1/1", "1/2", "1/4", "1/8"};
  const int step = static_cast<int>(stored);
  std::snprintf(text, size, "%s", step >= 0 && step < 4 ? kSteps[step] : "1/16");
}

void displayLfoWave(float value, char* text, size_t size) {
  const char* name = value < 0.2f   ? "Sin"
                     : value < 0.4f ? "Square"
                     : value < 0.6f ? "Saw Down"
                     : value < 0.8f ? "Saw Up"
                                    : "S/H";
  std::snprintf(text, size, "%s", name);
}

void displayLfoPeriod(float value, char* text, size_t size) {
  std::snprintf(text, size, "%.2fs", 25.0 / std::pow(500.0, static_cast<double>(value)));
}

}  // namespace

extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"FilterType", 0.0f, displayFilterType},
    {"FilterFrequency", 0.5f, displayFilterFrequency},
    {"FilterQ", 0.5f, displayPlainValue},
    {"LfoFrequency", 0.0f, displaySwitch},
    {"LfoQ", 0.0f, displaySwitch},
    {"EnvAttack", 0.0f, displayAttack},
    {"EnvRelease", 0.0f, displayRelease},
    {"EnvDepth", 0.5f, displayCentred},
    {"EnvStep", 0.0f, displayEnvStep, true, {5.2f, 5.0f}},
    {"LfoWave", 0.0f, displayLfoWave},
    {"LfoRate", 0.5f, displayLfoPeriod},
    {"LfoDepth", 0.0f, displayPlainValue},
    {"LfoSync", 0.0f, displaySwitch},
    {"Mix", 0.5f, displayCentred},
    {"Level", 0.5f, displayLevel},
    {"LfoLevel", 0.0f, displaySwitch},
};

}  // namespace vemo::effects::filter
