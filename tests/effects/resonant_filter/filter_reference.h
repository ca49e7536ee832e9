// Reference numbers for the resonant filter, computed here in double from
// the filter's defining constants and the cookbook biquad formulas, so the
// tests do not reuse the code under test; and a steady-state tone meter.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace vemo::test {

enum class ReferenceType { LowPass, BandPass, HighPass };

// The cutoff in Hz that a cutoff control value selects: 33.53 Hz at 0, a
// semitone per 1/128, up to the top of the table at any rate: 2.8433 rad per
// sample at 44.1 kHz, 19957 Hz (the table is built in single precision).
inline double referenceCutoffHz(double value) {
  const double lowest = 44100.0 * 0.000142 / 1311.0 * 44100.0 / (2.0 * std::numbers::pi);
  const double highest = 2.8433 * 44100.0 / (2.0 * std::numbers::pi);
  return std::min(lowest * std::pow(2.0, 128.0 * value / 12.0), highest);
}

inline double referenceQ(double value) { return 0.1 * std::pow(100.0, value); }

// |H| of one cookbook stage (low-pass, constant-skirt-gain band-pass,
// high-pass) with cutoff f0 and quality q, at frequency f, rate fs.
inline double cookbookMagnitude(ReferenceType type, double f0, double q, double f, double fs) {
  const double w0 = 2.0 * std::numbers::pi * f0 / fs;
  const double alpha = std::sin(w0) / (2.0 * q);
  const double c = std::cos(w0);
  double b0 = 0, b1 = 0, b2 = 0;
  switch (type) {
    case ReferenceType::LowPass:
      b0 = (1 - c) / 2;
      b1 = 1 - c;
      b2 = b0;
      break;
    case ReferenceType::BandPass:
      b0 = std::sin(w0) / 2;
      b1 = 0;
      b2 = -b0;
      break;
    case ReferenceType::HighPass:
      b0 = (1 + c) / 2;
      b1 = -(1 + c);
      b2 = b0;
      break;
  }
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((b0 + b1 * z1 + b2 * z2) / ((1 + alpha) - 2 * c * z1 + (1 - alpha) * z2));
}

// Tone measurement over kWindow samples: frequencies are snapped to a whole
// number of periods in the window, so the single-bin DFT is exact.
constexpr int kWindow = 8192;

inline double snapToWindow(double frequency, double fs) {
  return std::max(1.0, std::round(frequency * kWindow / fs)) * fs / kWindow;
}

// Amplitude of the tone at frequency in signal[start, start + kWindow).
inline double toneAmplitude(const std::vector<float>& signal, size_t start, double frequency,
                            double fs) {
  std::complex<double> sum = 0;
  for (int n = 0; n < kWindow; ++n) {
    sum += static_cast<double>(signal[start + static_cast<size_t>(n)]) *
           std::polar(1.0, -2.0 * std::numbers::pi * frequency * n / fs);
  }
  return 2.0 * std::abs(sum) / kWindow;
}

inline std::vector<float> sineWave(double frequency, double fs, double amplitude, size_t length) {
  std::vector<float> wave(length);
  for (size_t n = 0; n < length; ++n) {
    wave[n] = static_cast<float>(
        amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(n) / fs));
  }
  return wave;
}

}  // namespace vemo::test
