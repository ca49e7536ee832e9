// Coefficients of the resonant filter's biquad stages: the low-pass,
// constant-skirt-gain band-pass and high-pass designs of the well-known
// audio EQ cookbook, normalised so that a0 = 1, taken from FilterTables.
#pragma once

#include "dsp/biquad_design.h"
#include "effects/resonant_filter/filter_tables.h"

namespace vemo::effects {

using BiquadCoefficients = dsp::BiquadCoefficients<float>;

// Filter type codes: trunc(2 * FilterType value).
enum FilterTypeCode : int { kLowPass = 0, kBandPass = 1, kHighPass = 2 };

// Sets the coefficients for cutoff step x and resonance step q (both within
// 0..kFilterTableSize - 1). A type code outside 0..2 changes only a1 and a2.
// (Inline: the filters' control step calls it every 16 samples.)
inline void computeCoefficients(const FilterTables& tables, int typeCode, int x, int q,
                                BiquadCoefficients& c) {
  const CutoffEntry& entry = tables.cutoff(x);
  dsp::resonantCoefficients(entry.halfSine, entry.cosine, tables.q(q), typeCode, c);
}

}  // namespace vemo::effects
