// A plain DFT for measuring where a sound's energy lies: slow, obviously
// right, and plenty for a few thousand samples.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace kitgen_test {

// |X[k]|^2 for k = 0 .. N/2, N = samples.size(); bin k is k * rate / N Hz.
// With `hann` the samples are windowed first.
inline std::vector<double> powerSpectrum(std::span<const float> samples, bool hann) {
  const std::size_t n = samples.size();
  std::vector<double> cosines(n), sines(n), x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    cosines[i] = std::cos(angle);
    sines[i] = std::sin(angle);
    x[i] = samples[i] * (hann ? 0.5 - 0.5 * cosines[i] : 1.0);
  }
  std::vector<double> power(n / 2 + 1);
  for (std::size_t k = 0; k < power.size(); ++k) {
    double re = 0, im = 0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < n; ++i) {
      re += x[i] * cosines[index];
      im -= x[i] * sines[index];
      index += k;
      if (index >= n) index -= n;
    }
    power[k] = re * re + im * im;
  }
  return power;
}

// Share of the energy in [lowHz, highHz).
inline double energyFraction(const std::vector<double>& power, double binHz, double lowHz,
                             double highHz) {
  double inside = 0, total = 0;
  for (std::size_t k = 0; k < power.size(); ++k) {
    const double hz = static_cast<double>(k) * binHz;
    total += power[k];
    if (hz >= lowHz && hz < highHz) inside += power[k];
  }
  return total > 0 ? inside / total : 0.0;
}

}  // namespace kitgen_test
