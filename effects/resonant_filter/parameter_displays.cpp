#include "effects/resonant_filter/parameter_displays.h"

#include <cmath>
#include <cstdio>

#include "effects/resonant_filter/filter_tables.h"
#include "effects/resonant_filter/resonant_filter.h"

namespace vemo::effects {

// The frequency the filter really uses for this knob value (the same at every
// sample rate), so that what the user reads is what the user hears.
void displayFilterFrequency(float value, char* text, size_t size) {
  const double hz = FilterTables::cutoffHz(ResonantFilter::cutoffIndex(value));
  std::snprintf(text, size, "%iHz", static_cast<int>(hz));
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
