// Second-order sections of the well-known audio EQ cookbook (bilinear
// transforms of the analogue prototypes, prewarped at the centre), with a0
// normalised to 1. Angles are in radians per sample.
//
// Two precisions: the double designs divide by a0 and serve code that computes
// coefficients now and then (equalisers, the kit generator); the single
// precision resonant designs multiply by n = 1 / (1 + alpha) and take half
// the sine and the cosine from a table, for filters whose coefficients follow
// a control every few samples.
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

// ---- Single precision, resonant ------------------------------------------------

enum class ResonantResponse : int { kLowPass = 0, kBandPass = 1, kHighPass = 2 };

// halfSine = 0.5 * sin(w), cosine = cos(w). The band-pass has constant skirt
// gain (peak gain Q). An unknown response (any other value) changes a1 and a2
// only.
inline void resonantCoefficients(float halfSine, float cosine, float q, int response,
                                 BiquadCoefficients<float>& c) {
  const float alpha = halfSine / q;
  const float n = 1.0f / (1.0f + alpha);
  c.a1 = -2.0f * cosine * n;
  c.a2 = (1.0f - alpha) * n;
  switch (static_cast<ResonantResponse>(response)) {
    case ResonantResponse::kLowPass:
      c.b1 = (1.0f - cosine) * n;
      c.b0 = c.b2 = c.b1 / 2.0f;
      break;
    case ResonantResponse::kBandPass:
      c.b0 = halfSine * n;
      c.b1 = 0.0f;
      c.b2 = -halfSine * n;
      break;
    case ResonantResponse::kHighPass:
      c.b1 = -(1.0f + cosine) * n;
      c.b0 = c.b2 = (1.0f + cosine) * n / 2.0f;
      break;
    default:
      break;
  }
}

}  // namespace vemo::dsp
