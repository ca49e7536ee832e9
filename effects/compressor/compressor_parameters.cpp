/*
 * Formats each parameter's 0..1 value as display text, mostly through the same laws the signal
 * path uses so the text matches what is heard. It also provides the table, indexed by the
 * Parameter enum, that ties names, defaults and formatters together, plus the hook that converts
 * unversioned records.
 */
#include "effects/compressor/compressor_parameters.h"

#include <cmath>
#include <cstdio>

#include "effects/compressor/compressor_laws.h"

namespace vemo::effects::compressor {

namespace {

void displayThreshold(float v, char* text, size_t size) {
  std::snprintf(text, size, "%.1fdB", thresholdFor(v));
}

void displayLookahead(float v, char* text, size_t size) {
  std::snprintf(text, size, "%.1fms", 5.0f * v);
}

// The 0.99 cut matches ratioFor: v = 0.5 gives 52^0.5, about 7.2, shown as "7.2:1", while v >=
// 0.99 means a ratio of 1000, shown as infinite.
void displayRatio(float v, char* text, size_t size) {
  if (v < 0.99f) {
    std::snprintf(text, size, "%.1f:1", ratioFor(v));
  } else {
    std::snprintf(text, size, "oo:1");
  }
}

// v = 0 gives 0.5 ms and v = 1 gives 500 ms, the same law attackCoefficient uses.
void displayAttack(float v, char* text, size_t size) {
  std::snprintf(text, size, "%.1fms", 0.5f * std::pow(1000.0f, v));
}

// v = 0 gives 0.02 s and v = 1 gives 10 s, as in releaseCoefficient.
void displayRelease(float v, char* text, size_t size) {
  std::snprintf(text, size, "%.2fs", 0.02f * std::pow(500.0f, v));
}

void displayKnee(float v, char* text, size_t size) {
  std::snprintf(text, size, "%.1fdB", kneeFor(v));
}

void displayLevel(float v, char* text, size_t size) {
  std::snprintf(text, size, "%.1fdB", 30.0f * v - 15.0f);
}

}  // namespace

// Entries must stay in the Parameter enum's order, since the frame indexes the table by those
// values.
extern const ParameterDescription kParameterTable[kParameterCount] = {
    {"Threshold", 0.0f, displayThreshold}, {"Lookahead", 0.0f, displayLookahead},
    {"Ratio", 0.0f, displayRatio},         {"Attack", 0.0f, displayAttack},
    {"Release", 0.0f, displayRelease},     {"Knee", 0.0f, displayKnee},
    {"Level", 0.5f, displayLevel},
};

void upgradeUnversionedRecord(float* values) {
  // Rewrites Level in place from the old Level and the Threshold. For example, an old Level of 0.6
  // with Threshold 0.5 (-30) gives (30 - 30 + 15) / 30 = 0.5.
  values[kLevel] = levelFromUnversioned(values[kLevel], values[kThreshold]);
}

}  // namespace vemo::effects::compressor
