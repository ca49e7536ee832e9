/*
 * Simulates the sequencer's pattern changes to find where each pattern is entered. playSequence
 * steps a global counter. At each boundary of the playing pattern, in chain order, it first
 * advances the selection, then records the pattern that starts there. misalignedEntry runs this
 * over a long span and reports the first entry that does not fall on a multiple of that pattern's
 * length; in random order it only compares the lengths of the chained patterns.
 */
#include "tools/vemo-content/play_order.h"

namespace vemo::content {
namespace {

// Searches forward with wraparound, starting at the pattern after `selected`, so from 15 the first
// one tried is 0. With no chained pattern it makes all 16 moves and returns `selected` itself.
int nextInChain(const Groove& groove, int selected) {
  for (int i = 0; i < kGroovePatterns; ++i) {
    selected = (selected + 1) % kGroovePatterns;
    if (groove.patterns[static_cast<size_t>(selected)].inChain) break;
  }
  return selected;
}

int lengthOf(const Groove& groove, int pattern) {
  return groove.patterns[static_cast<size_t>(pattern)].length;
}

}  // namespace

std::vector<PatternEntry> playSequence(const Groove& groove, long long steps) {
  std::vector<PatternEntry> entries;
  if (groove.order == GrooveOrder::Random) return entries;
  int playing = 0;  // a new instance plays pattern 0 until its first boundary
  int selected = groove.selectedPattern;
  for (long long n = 0; n < steps; ++n) {
    // Step 0 is always a boundary, so the first entry is recorded at step 0.
    if (n % lengthOf(groove, playing) != 0) continue;
    if (playing == selected && groove.order == GrooveOrder::Chain)
      selected = nextInChain(groove, selected);
    playing = selected;
    entries.push_back({n, playing});
  }
  return entries;
}

std::string misalignedEntry(const Groove& groove) {
  if (groove.order == GrooveOrder::Random) {
    int length = 0;
    for (int p = 0; p < kGroovePatterns; ++p) {
      const GroovePattern& pattern = groove.patterns[static_cast<size_t>(p)];
      if (!pattern.inChain) continue;
      if (length != 0 && pattern.length != length) {
        return "in random order every chained pattern needs the same length (pattern " +
               std::to_string(p + 1) + " has " + std::to_string(pattern.length) +
               " steps, others " + std::to_string(length) + ")";
      }
      length = pattern.length;
    }
    return {};
  }
  // Lengths are at most 64 and a chain holds at most 16 patterns, so the
  // order repeats well within this many steps.
  for (const PatternEntry& entry : playSequence(groove, 16LL * 64 * 64)) {
    const int length = lengthOf(groove, entry.pattern);
    if (entry.firstStep % length != 0) {
      return "pattern " + std::to_string(entry.pattern + 1) + " (" + std::to_string(length) +
             " steps) would be entered at its step " +
             std::to_string(entry.firstStep % length + 1) +
             "; order the chain so that it begins on a multiple of its length";
    }
  }
  return {};
}

}  // namespace vemo::content
