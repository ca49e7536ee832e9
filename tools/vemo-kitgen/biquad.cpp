/*
 * Builds cookbook biquad coefficients from a frequency in Hz by converting it to an angle per
 * sample.
 */
#include "tools/vemo-kitgen/biquad.h"

#include <numbers>

namespace kitgen {
namespace {

// Radians per sample: 11025 Hz at 44100 Hz gives pi/2.
double angleFor(double frequency, double sampleRate) {
  return 2.0 * std::numbers::pi * frequency / sampleRate;
}

}  // namespace

BiquadCoefficients lowPass(double frequency, double q, double sampleRate) {
  return vemo::dsp::cookbookLowPass(angleFor(frequency, sampleRate), q);
}

BiquadCoefficients highPass(double frequency, double q, double sampleRate) {
  return vemo::dsp::cookbookHighPass(angleFor(frequency, sampleRate), q);
}

BiquadCoefficients bandPass(double frequency, double q, double sampleRate) {
  return vemo::dsp::cookbookBandPass(angleFor(frequency, sampleRate), q);
}

}  // namespace kitgen
