// A square wave built from its odd harmonics up to a frequency limit, so
// nothing folds back past the Nyquist frequency. Each harmonic is a rotating
// phasor, which keeps the oscillator exact over a few seconds of sound and
// cheap enough to run dozens of them.
#pragma once

#include <vector>

namespace kitgen {

class BandLimitedSquare {
 public:
  // `startPhase` in cycles (0 to 1). Harmonics above `highestPartial` Hz are
  // left out; those below are tapered towards the limit so the edges do not
  // ring audibly.
  BandLimitedSquare(double frequency, double sampleRate, double highestPartial, double startPhase);

  // The next sample, -1 to 1 give or take the edge overshoot.
  double next() noexcept;

 private:
  struct Partial {
    double re, im;          // current phasor
    double stepRe, stepIm;  // rotation per sample
    double weight;
  };
  std::vector<Partial> partials_;
};

}  // namespace kitgen
