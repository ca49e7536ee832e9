#include "drum/engine/biquad.h"

#include <algorithm>
#include <numbers>

namespace vemo::drum {

BiquadCoefficients equaliserCoefficients(int band, float frequency, float q, float gain,
                                         float sampleRate) {
  const double fc = 20.0 * std::pow(800.0, static_cast<double>(frequency));
  const double dB = 20.0 * static_cast<double>(gain);
  const double A = std::pow(10.0, dB / 40.0);
  // A band above the Nyquist frequency (low host rates) is held just below it.
  const double w0 = std::min(2.0 * std::numbers::pi * fc / static_cast<double>(sampleRate),
                             0.98 * std::numbers::pi);
  const double cosW = std::cos(w0);
  const double sinW = std::sin(w0);
  const double Q = band == 1 ? 0.2 * std::pow(25.0, static_cast<double>(q))
                             : 0.2 * std::pow(7.0, static_cast<double>(q));
  const double alpha = sinW / (2.0 * Q);
  const double rootA2Alpha = 2.0 * std::sqrt(A) * alpha;

  double b0, b1, b2, a0, a1, a2;
  if (band == 0) {
    b0 = A * ((A + 1) - (A - 1) * cosW + rootA2Alpha);
    b1 = 2 * A * ((A - 1) - (A + 1) * cosW);
    b2 = A * ((A + 1) - (A - 1) * cosW - rootA2Alpha);
    a0 = (A + 1) + (A - 1) * cosW + rootA2Alpha;
    a1 = -2 * ((A - 1) + (A + 1) * cosW);
    a2 = (A + 1) + (A - 1) * cosW - rootA2Alpha;
  } else if (band == 1) {
    b0 = 1 + alpha * A;
    b1 = -2 * cosW;
    b2 = 1 - alpha * A;
    a0 = 1 + alpha / A;
    a1 = -2 * cosW;
    a2 = 1 - alpha / A;
  } else {
    b0 = A * ((A + 1) + (A - 1) * cosW + rootA2Alpha);
    b1 = -2 * A * ((A - 1) + (A + 1) * cosW);
    b2 = A * ((A + 1) + (A - 1) * cosW - rootA2Alpha);
    a0 = (A + 1) - (A - 1) * cosW + rootA2Alpha;
    a1 = 2 * ((A - 1) - (A + 1) * cosW);
    a2 = (A + 1) - (A - 1) * cosW - rootA2Alpha;
  }
  BiquadCoefficients c;
  c.b0 = static_cast<float>(b0 / a0);
  c.b1 = static_cast<float>(b1 / a0);
  c.b2 = static_cast<float>(b2 / a0);
  c.a1 = static_cast<float>(a1 / a0);
  c.a2 = static_cast<float>(a2 / a0);
  // Settings outside their range can make a band meaningless (a frequency
  // past Nyquist, a non-finite value): such a band passes nothing new.
  if (!std::isfinite(c.b0) || !std::isfinite(c.b1) || !std::isfinite(c.b2) ||
      !std::isfinite(c.a1) || !std::isfinite(c.a2)) {
    return BiquadCoefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  }
  return c;
}

}  // namespace vemo::drum
