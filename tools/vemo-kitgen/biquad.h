// Second-order filter sections with the usual audio-cookbook responses,
// computed in double precision.
#pragma once

#include "dsp/biquad_design.h"

namespace kitgen {

using BiquadCoefficients = vemo::dsp::BiquadCoefficients<double>;  // a0 normalised to 1

BiquadCoefficients lowPass(double frequency, double q, double sampleRate);
BiquadCoefficients highPass(double frequency, double q, double sampleRate);
// Band-pass with 0 dB gain at the centre; q sets the width and, for high
// values, how long the section rings after an impulse.
BiquadCoefficients bandPass(double frequency, double q, double sampleRate);

// Transposed direct form II.
class Biquad {
 public:
  explicit Biquad(const BiquadCoefficients& c) noexcept : c_(c) {}

  double process(double x) noexcept {
    const double y = c_.b0 * x + z1_;
    z1_ = c_.b1 * x - c_.a1 * y + z2_;
    z2_ = c_.b2 * x - c_.a2 * y;
    return y;
  }

 private:
  BiquadCoefficients c_;
  double z1_ = 0, z2_ = 0;
};

}  // namespace kitgen
