/*
 * Turns knob values into filter coefficients: smoothControls moves the smoothed cutoff and
 * resonance toward their targets, then updateCoefficients maps them to table steps and hands the
 * coefficients to biquads_.
 */
#include "effects/resonant_filter/resonant_filter.h"

#include <cmath>

namespace vemo::effects {

namespace {

constexpr float kControlSmoothing = 0.05f;
constexpr float kSemitonesPerUnit = 128.0f;

// trunc(value) limited to the table, for any float (NaN included).
int tableIndex(float value) {
  constexpr float kTop = static_cast<float>(kFilterTableSize - 1);
  // Negative values and NaN both fail this test and land on step 0.
  if (!(value > 0.0f)) return 0;
  return value >= kTop ? kFilterTableSize - 1 : static_cast<int>(value);
}

}  // namespace

int ResonantFilter::cutoffIndex(float cutoffValue) {
  return tableIndex(cutoffValue * kSemitonesPerUnit * FilterTables::stepsPerSemitone());
}

int ResonantFilter::qIndex(float qValue) {
  return tableIndex(qValue * static_cast<float>(kFilterTableSize));
}

void ResonantFilter::smoothControls(float cutoffTarget, float qTarget, bool gradual) {
  if (gradual) {
    // Each gradual step closes 5% of the remaining gap: from 0 toward 1 it goes to 0.05, then
    // 0.0975.
    smoothedCutoff_ += kControlSmoothing * (cutoffTarget - smoothedCutoff_);
    smoothedQ_ += kControlSmoothing * (qTarget - smoothedQ_);
  } else {
    smoothedCutoff_ = cutoffTarget;
    smoothedQ_ = qTarget;
  }
}

void ResonantFilter::updateCoefficients(float typeValue, float cutoffOffset) {
  // A type value of 0.49 gives code 0, 0.5 gives 1 and 1.0 gives 2.
  const int typeCode = static_cast<int>(std::trunc(2.0f * typeValue));
  computeCoefficients(tables_, typeCode, cutoffIndex(cutoffOffset + smoothedCutoff_),
                      qIndex(smoothedQ_), coefficients_);
  biquads_.setCoefficients(coefficients_);
}

}  // namespace vemo::effects
