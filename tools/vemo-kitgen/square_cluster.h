// Several band-limited square waves at inharmonic frequencies, summed: the
// metallic source of the hi-hats, the cymbal and the cowbell.
#pragma once

#include <initializer_list>
#include <vector>

#include "tools/vemo-kitgen/band_limited_square.h"

namespace kitgen {

class SquareCluster {
 public:
  // Each oscillator starts at its own fixed phase so the attack is not one
  // coherent spike.
  SquareCluster(std::initializer_list<double> frequencies, double sampleRate,
                double highestPartial);

  // The mean of the oscillators.
  double next() noexcept;

 private:
  std::vector<BandLimitedSquare> oscillators_;
};

}  // namespace kitgen
