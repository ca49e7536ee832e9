#include "tools/vemo-kitgen/biquad.h"

#include <cmath>
#include <numbers>

namespace kitgen {
namespace {

struct Angle {
  double cosine, alpha;
};

Angle angleFor(double frequency, double q, double sampleRate) {
  const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
  return {std::cos(w), std::sin(w) / (2.0 * q)};
}

BiquadCoefficients normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
  return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

BiquadCoefficients lowPass(double frequency, double q, double sampleRate) {
  const auto [c, alpha] = angleFor(frequency, q, sampleRate);
  return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

BiquadCoefficients highPass(double frequency, double q, double sampleRate) {
  const auto [c, alpha] = angleFor(frequency, q, sampleRate);
  return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

BiquadCoefficients bandPass(double frequency, double q, double sampleRate) {
  const auto [c, alpha] = angleFor(frequency, q, sampleRate);
  return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

}  // namespace kitgen
