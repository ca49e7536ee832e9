// The order in which the sequencer plays a groove's patterns, worked out by
// the sequencer's own rules: a pattern boundary is where the global step
// count modulo the playing pattern's length is 0; there, in chain order, the
// selected pattern moves on to the next pattern in chain (also at the very
// first step), and the pattern reached plays from the step count modulo its
// own length.
#pragma once

#include <string>
#include <vector>

#include "tools/vemo-content/groove.h"

namespace vemo::content {

struct PatternEntry {
  long long firstStep = 0;  // global step count where the pattern begins
  int pattern = 0;          // 0..15
};

// The patterns begun within the first `steps` steps of a loop or chain
// order (random order is not predictable: nothing).
std::vector<PatternEntry> playSequence(const Groove& groove, long long steps);

// Why the play order would enter a pattern elsewhere than at its first step
// (a 32-step pattern reached after 16 steps), or empty when it never does.
// In random order every chained pattern must have the same length.
std::string misalignedEntry(const Groove& groove);

}  // namespace vemo::content
