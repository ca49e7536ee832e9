// Coefficients of the resonant filter's stages: the trapezoidal
// state-variable filter of dsp/state_variable_filter.h with the low-pass,
// constant-skirt-gain band-pass or high-pass output, its integrator gain and
// Q taken from FilterTables.
#pragma once

#include "dsp/state_variable_filter.h"
#include "effects/resonant_filter/filter_tables.h"

namespace vemo::effects {

using ResonantCoefficients = dsp::SvfCoefficients<float>;

// Filter type codes: trunc(2 * FilterType value).
enum FilterTypeCode : int { kLowPass = 0, kBandPass = 1, kHighPass = 2 };

// Sets the coefficients for cutoff step x and resonance step q (both within
// 0..kFilterTableSize - 1). A type code outside 0..2 changes only the loop,
// not the output mix. (Inline: the filters' control step calls it every 16
// samples.)
inline void computeCoefficients(const FilterTables& tables, int typeCode, int x, int q,
                                ResonantCoefficients& c) {
  dsp::resonantSvfCoefficients(tables.integratorGain(x), tables.q(q), typeCode, c);
}

}  // namespace vemo::effects
