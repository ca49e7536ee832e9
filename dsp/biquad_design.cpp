/*
 * Computes biquad coefficients with the audio EQ cookbook formulas. angle is the normalised
 * angular frequency in radians per sample, q the quality factor, and A the linear amplitude of the
 * shelf and peak filters. Each filter builds its six raw coefficients and divides five of them by
 * a0, so a0 = 1 is implied and a1 and a2 keep the cookbook's signs.
 */
#include "dsp/biquad_design.h"

#include <cmath>

namespace vemo::dsp {

namespace {

struct Angle {
  double cosine;
  double alpha;
};

// alpha = sin(angle) / (2q). At angle π/2 and q 0.7071 this gives a cosine of 0 and an alpha of
// about 0.7071.
Angle angleFor(double angle, double q) { return {std::cos(angle), std::sin(angle) / (2.0 * q)}; }

BiquadCoefficients<double> normalised(double b0, double b1, double b2, double a0, double a1,
                                      double a2) {
  // An a0 of zero would divide by zero; the caller's angle and q determine it.
  return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

BiquadCoefficients<double> cookbookLowPass(double angle, double q) {
  const auto [c, alpha] = angleFor(angle, q);
  // Example at angle π/2 and q 0.7071: b is 0.2929, 0.5858, 0.2929, a1 is 0 and a2 is 0.1716. The
  // b sum and 1 + a1 + a2 are both 1.1716, so the gain at DC is 1.
  return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

BiquadCoefficients<double> cookbookHighPass(double angle, double q) {
  const auto [c, alpha] = angleFor(angle, q);
  return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

BiquadCoefficients<double> cookbookBandPass(double angle, double q) {
  const auto [c, alpha] = angleFor(angle, q);
  // This is the constant 0 dB peak-gain band pass: b0 = alpha and b1 = 0.
  return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

BiquadCoefficients<double> cookbookLowShelf(double angle, double q, double A) {
  const auto [cosW, alpha] = angleFor(angle, q);
  // With A = 1 both shelves reduce to equal b and a terms, for example b1 = a1 = -4cos, so the
  // filter passes everything unchanged.
  const double rootA2Alpha = 2.0 * std::sqrt(A) * alpha;
  return normalised(
      A * ((A + 1) - (A - 1) * cosW + rootA2Alpha), 2 * A * ((A - 1) - (A + 1) * cosW),
      A * ((A + 1) - (A - 1) * cosW - rootA2Alpha), (A + 1) + (A - 1) * cosW + rootA2Alpha,
      -2 * ((A - 1) + (A + 1) * cosW), (A + 1) + (A - 1) * cosW - rootA2Alpha);
}

BiquadCoefficients<double> cookbookHighShelf(double angle, double q, double A) {
  const auto [cosW, alpha] = angleFor(angle, q);
  const double rootA2Alpha = 2.0 * std::sqrt(A) * alpha;
  return normalised(
      A * ((A + 1) + (A - 1) * cosW + rootA2Alpha), -2 * A * ((A - 1) + (A + 1) * cosW),
      A * ((A + 1) + (A - 1) * cosW - rootA2Alpha), (A + 1) - (A - 1) * cosW + rootA2Alpha,
      2 * ((A - 1) - (A + 1) * cosW), (A + 1) - (A - 1) * cosW - rootA2Alpha);
}

BiquadCoefficients<double> cookbookPeak(double angle, double q, double A) {
  const auto [cosW, alpha] = angleFor(angle, q);
  // Dividing by A in the denominator makes A = 1 a flat response.
  return normalised(1 + alpha * A, -2 * cosW, 1 - alpha * A, 1 + alpha / A, -2 * cosW,
                    1 - alpha / A);
}

}  // namespace vemo::dsp
