/*
 * Generates a square wave by summing odd-harmonic phasors. Each phasor advances by one complex
 * multiplication per sample.
 */
#include "tools/vemo-kitgen/band_limited_square.h"

#include <cmath>
#include <numbers>

namespace kitgen {

BandLimitedSquare::BandLimitedSquare(double frequency, double sampleRate, double highestPartial,
                                     double startPhase) {
  constexpr double pi = std::numbers::pi;
  // Only harmonics at or below the limit are kept: 1000 Hz with a 5500 Hz limit gives 5, so k is
  // 1, 3 and 5.
  const int harmonicLimit = static_cast<int>(highestPartial / frequency);
  for (int k = 1; k <= harmonicLimit; k += 2) {
    // Lanczos taper: the Fourier series of a square, smoothed near the limit.
    const double x = pi * k / (harmonicLimit + 2);
    const double taper = std::sin(x) / x;
    const double step = 2.0 * pi * k * frequency / sampleRate;
    const double phase = 2.0 * pi * k * startPhase;
    partials_.push_back(
        {std::cos(phase), std::sin(phase), std::cos(step), std::sin(step), 4.0 / (pi * k) * taper});
  }
}

double BandLimitedSquare::next() noexcept {
  double sum = 0;
  for (Partial& p : partials_) {
    // The imaginary part is the sine, so a start phase of 0 begins at 0 and rises.
    sum += p.weight * p.im;
    // Rotates the phasor by one sample's step; the temporary keeps the old real part for computing
    // the new imaginary part.
    const double re = p.re * p.stepRe - p.im * p.stepIm;
    p.im = p.re * p.stepIm + p.im * p.stepRe;
    p.re = re;
  }
  return sum;
}

}  // namespace kitgen
