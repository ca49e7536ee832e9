// The reverb's lines: per channel eight combs and four all-passes, all in
// one buffer, sized for the sample rate on the host's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/reverb/all_pass_chain.h"
#include "effects/reverb/comb_bank.h"

namespace vemo::effects::reverb {

class ReverbTank {
 public:
  // Lines for 44.1 kHz, silent.
  ReverbTank() { setSampleRate(kTuningRate); }

  // Gives every line its length for the rate (allocates: host thread, not
  // while the render runs). The lines keep what they hold when no length
  // changes; otherwise they start silent at their new lengths.
  void setSampleRate(double rate);

  CombBank combs[kChannelCount];
  AllPassChain allPasses[kChannelCount];

  // The length of the shortest line: the longest stretch a bank may run.
  int32_t shortestLength() const { return shortest_; }

 private:
  std::vector<float> storage_;
  int32_t shortest_ = 0;
};

}  // namespace vemo::effects::reverb
