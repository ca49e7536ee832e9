// The equaliser's filter: RBJ shelving and peaking biquads, normalised by a0,
// with the engine's denormal guards (an input of exactly 0 becomes 0.00001,
// a result below 1e-10 in magnitude becomes 0).
#pragma once

#include "dsp/biquad_design.h"
#include "dsp/denormals.h"

namespace vemo::drum {

using BiquadCoefficients = dsp::BiquadCoefficients<float>;

struct BiquadState {
  float x1 = 0.0f;
  float x2 = 0.0f;
  float y1 = 0.0f;
  float y2 = 0.0f;
};

// Band 0 low shelf, band 1 peak, band 2 high shelf. frequency, q and gain are
// the 0..1 settings: fc = 20·800^frequency Hz, gain 20·gain dB, Q = 0.2·25^q
// for the peak and 0.2·7^q for the shelves.
BiquadCoefficients equaliserCoefficients(int band, float frequency, float q, float gain,
                                         float sampleRate);

// One filter step on x, already guarded against exact zero by the caller.
inline float biquadStep(const BiquadCoefficients& c, BiquadState& s, float x) {
  float y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
  y = dsp::zeroBelowTiny(y);
  s.x2 = s.x1;
  s.x1 = x;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

using dsp::nonZeroInput;

}  // namespace vemo::drum
