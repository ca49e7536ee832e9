// Coefficients of the resonant filter's biquad stages: the low-pass,
// constant-skirt-gain band-pass and high-pass designs of the well-known
// audio EQ cookbook, normalised so that a0 = 1, taken from FilterTables.
#pragma once

#include "effects/resonant_filter/filter_tables.h"

namespace vemo::effects {

struct BiquadCoefficients {
  float b0 = 0.0f;
  float b1 = 0.0f;
  float b2 = 0.0f;
  float a1 = 0.0f;
  float a2 = 0.0f;
};

// Filter type codes: trunc(2 * FilterType value).
enum FilterTypeCode : int { kLowPass = 0, kBandPass = 1, kHighPass = 2 };

// Sets the coefficients for cutoff step x and resonance step q (both within
// 0..kFilterTableSize - 1). A type code outside 0..2 changes only a1 and a2.
// (Inline: the filters' control step calls it every 16 samples.)
inline void computeCoefficients(const FilterTables& tables, int typeCode, int x, int q,
                                BiquadCoefficients& c) {
  const CutoffEntry& entry = tables.cutoff(x);
  const float h = entry.halfSine;
  const float cosine = entry.cosine;
  const float alpha = h / tables.q(q);
  const float n = 1.0f / (1.0f + alpha);
  c.a1 = -2.0f * cosine * n;
  c.a2 = (1.0f - alpha) * n;
  switch (typeCode) {
    case kLowPass:
      c.b1 = (1.0f - cosine) * n;
      c.b0 = c.b2 = c.b1 / 2.0f;
      break;
    case kBandPass:
      c.b0 = h * n;
      c.b1 = 0.0f;
      c.b2 = -h * n;
      break;
    case kHighPass:
      c.b1 = -(1.0f + cosine) * n;
      c.b0 = c.b2 = (1.0f + cosine) * n / 2.0f;
      break;
    default:
      break;
  }
}

}  // namespace vemo::effects
