/*
 * Fills biquad coefficients from the table entries for one cutoff step and one resonance step,
 * according to the filter type code.
 */
#include "effects/resonant_filter/biquad_coefficients.h"

namespace vemo::effects {

void computeCoefficients(const FilterTables& tables, int typeCode, int x, int q,
                         BiquadCoefficients& c) {
  const CutoffEntry& entry = tables.cutoff(x);
  const float h = entry.halfSine;
  const float cosine = entry.cosine;
  const float alpha = h / tables.q(q);
  // n divides by a0 = 1 + alpha; for example, alpha 0.1 gives n ≈ 0.909.
  const float n = 1.0f / (1.0f + alpha);
  c.a1 = -2.0f * cosine * n;
  c.a2 = (1.0f - alpha) * n;
  switch (typeCode) {
    case kLowPass:
      c.b1 = (1.0f - cosine) * n;
      // With b0 and b2 at half of b1, the b terms sum to 2(1 - cos)n, equal to 1 + a1 + a2, so the
      // gain at DC is one.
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
