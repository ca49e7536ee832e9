/*
 * Holds a set of band-limited squares, each started at its own phase, and returns their mean on
 * every sample.
 */
#include "tools/vemo-kitgen/square_cluster.h"

#include <cmath>

namespace kitgen {

SquareCluster::SquareCluster(std::initializer_list<double> frequencies, double sampleRate,
                             double highestPartial) {
  // Golden-ratio steps spread the start phases evenly and reproducibly.
  constexpr double goldenStep = 0.6180339887498949;
  double phase = 0.0;
  for (double frequency : frequencies) {
    oscillators_.emplace_back(frequency, sampleRate, highestPartial, phase);
    // Start phases step by the golden ratio's fractional part, modulo 1: 0, 0.618, 0.236, 0.854,
    // and so on.
    phase = std::fmod(phase + goldenStep, 1.0);
  }
}

double SquareCluster::next() noexcept {
  double sum = 0;
  for (BandLimitedSquare& oscillator : oscillators_) sum += oscillator.next();
  return oscillators_.empty() ? 0.0 : sum / static_cast<double>(oscillators_.size());
}

}  // namespace kitgen
