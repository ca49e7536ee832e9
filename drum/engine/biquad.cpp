#include "drum/engine/biquad.h"

#include <algorithm>
#include <cmath>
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
  const double Q = band == 1 ? 0.2 * std::pow(25.0, static_cast<double>(q))
                             : 0.2 * std::pow(7.0, static_cast<double>(q));
  const dsp::BiquadCoefficients<double> d = band == 0   ? dsp::cookbookLowShelf(w0, Q, A)
                                            : band == 1 ? dsp::cookbookPeak(w0, Q, A)
                                                        : dsp::cookbookHighShelf(w0, Q, A);
  BiquadCoefficients c;
  c.b0 = static_cast<float>(d.b0);
  c.b1 = static_cast<float>(d.b1);
  c.b2 = static_cast<float>(d.b2);
  c.a1 = static_cast<float>(d.a1);
  c.a2 = static_cast<float>(d.a2);
  // Settings outside their range can make a band meaningless (a frequency
  // past Nyquist, a non-finite value): such a band passes nothing new.
  if (!std::isfinite(c.b0) || !std::isfinite(c.b1) || !std::isfinite(c.b2) ||
      !std::isfinite(c.a1) || !std::isfinite(c.a2)) {
    return BiquadCoefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  }
  return c;
}

}  // namespace vemo::drum
