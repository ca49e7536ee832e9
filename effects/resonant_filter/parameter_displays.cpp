#include "effects/resonant_filter/parameter_displays.h"

#include <cmath>
#include <cstdio>

namespace vemo::effects {

void displayFilterType(float value, char* text, size_t size) {
  const char* name = value < 0.33f ? "Low Pass" : (value < 0.66f ? "Band Pass" : "High Pass");
  std::snprintf(text, size, "%s", name);
}

void displayFilterFrequency(float value, char* text, size_t size) {
  std::snprintf(text, size, "%iHz", static_cast<int>(10.0 * std::pow(1600.0, static_cast<double>(value))));
}

void displayPlainValue(float value, char* text, size_t size) {
  std::snprintf(text, size, "%.2f", static_cast<double>(value));
}

void displayCentred(float value, char* text, size_t size) {
  std::snprintf(text, size, "%.2f", static_cast<double>(2.0f * value - 1.0f));
}

void displayLevel(float value, char* text, size_t size) {
  std::snprintf(text, size, "%.1fdB", static_cast<double>(30.0f * value - 15.0f));
}

}  // namespace vemo::effects
