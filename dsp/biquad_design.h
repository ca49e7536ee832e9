// Second-order sections of the well-known audio EQ cookbook (bilinear
// transforms of the analogue prototypes, prewarped at the centre), with a0
// normalised to 1. Angles are in radians per sample.
//
// In double precision, for code that computes coefficients now and then
// (equalisers, the kit generator). Resonant filters whose settings follow a
// control every few samples use dsp/state_variable_filter.h instead.
#pragma once

namespace vemo::dsp {

template <class T>
struct BiquadCoefficients {
  T b0{};
  T b1{};
  T b2{};
  T a1{};
  T a2{};
};

// ---- Double precision --------------------------------------------------------

BiquadCoefficients<double> cookbookLowPass(double angle, double q);
BiquadCoefficients<double> cookbookHighPass(double angle, double q);
// Band-pass with 0 dB at the centre.
BiquadCoefficients<double> cookbookBandPass(double angle, double q);
// Shelves and peak with A = 10^(dB / 40).
BiquadCoefficients<double> cookbookLowShelf(double angle, double q, double A);
BiquadCoefficients<double> cookbookHighShelf(double angle, double q, double A);
BiquadCoefficients<double> cookbookPeak(double angle, double q, double A);

}  // namespace vemo::dsp
