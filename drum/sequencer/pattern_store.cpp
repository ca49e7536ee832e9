/*
 * Implements PatternStore's accessors, resets and copies. Resets are built from shared helpers:
 * clearTrackPatterns empties every pattern of a track along with its ranges, resetPatternSettings
 * restores lengths and chain flags, and resetSettings restores the sequencer settings with a given
 * play order. The accessors clamp the raw fields, so callers get usable indexes whatever a writer
 * stored.
 */
#include "drum/sequencer/pattern_store.h"

#include <algorithm>

namespace vemo::drum {
namespace {

// Notes below this velocity are removed by "Clean".
constexpr float kCleanVelocity = 5.0f;

// playSwitch and internalTempo are left alone here; only resetSequencerState sets them, so "New
// Patterns" keeps them.
void resetSettings(SequencerSettings& s, PlayOrder order) {
  s.selectedPattern = 0;
  s.playOrder = order;
  s.swing = 0;
  s.fillAttenuation = kDefaultFillAttenuation;
  s.randomAuto = 0;
  s.randomPerPattern = 0;
  s.randomGraphShown = 0;
  s.graph[kGraphA].clear();
  s.graph[kGraphB].clear();
}

// Every pattern of one track cleared, with its per-pattern ranges.
void clearTrackPatterns(PatternStore& store, int track) {
  for (int p = 0; p < kPatternCount; ++p) {
    for (int s = 0; s < kStepsPerPattern; ++s) store.clearStep(track, p, s);
    store.patternRange[track][p].store(RandomRange{});
  }
}

void resetPatternSettings(PatternStore& store) {
  for (int p = 0; p < kPatternCount; ++p) {
    store.length[p] = kDefaultPatternLength;
    store.inChain[p] = 0;
  }
}

}  // namespace

bool validPattern(int pattern) { return pattern >= 0 && pattern < kPatternCount; }
bool validStep(int step) { return step >= 0 && step < kStepsPerPattern; }

// Covers every slot, not just the tracks in use, because trackCount is set only after
// construction; the settings keep their member defaults.
PatternStore::PatternStore() {
  for (int t = 0; t < kPatternTrackSlots; ++t) {
    clearTrackPatterns(*this, t);
    clearRandomLayer(*this, t);
  }
  resetPatternSettings(*this);
}

// A trackCount of 20 yields kPatternTrackSlots, and a negative count yields 0.
int PatternStore::tracksInUse() const { return std::clamp(trackCount, 0, kPatternTrackSlots); }

int PatternStore::selectedPattern() const {
  // A stored selection of 40 reads as 15, and -3 reads as 0.
  return std::clamp(settings.selectedPattern.load(), 0, kPatternCount - 1);
}

int PatternStore::lengthOf(int pattern) const {
  // An invalid pattern gets the default length instead of indexing past the array.
  if (!validPattern(pattern)) return kDefaultPatternLength;
  return std::clamp(length[pattern].load(), 1, kStepsPerPattern);
}

// No bounds checks: callers must pass valid track, pattern and step indexes; hold 1 is the empty
// value, as in RandomNote::clear.
void PatternStore::clearStep(int track, int pattern, int step) {
  velocity[track][pattern][step] = 0.0f;
  hold[track][pattern][step] = 1.0f;
  fill[track][pattern][step] = 0.0f;
}

void PatternStore::copyStep(int fromTrack, int fromPattern, int fromStep, int toTrack,
                            int toPattern, int toStep) {
  velocity[toTrack][toPattern][toStep] = velocity[fromTrack][fromPattern][fromStep].load();
  hold[toTrack][toPattern][toStep] = hold[fromTrack][fromPattern][fromStep].load();
  fill[toTrack][toPattern][toStep] = fill[fromTrack][fromPattern][fromStep].load();
}

RandomRange PatternStore::activeRange(int track, const TrackRandomRanges& trackRanges) const {
  // The cell depends on the selection and the per-pattern switch at call time, so a get/set pair
  // reaches the same cell only if neither changes in between.
  if (settings.randomPerPattern.load() != 0) {
    return patternRange[track][selectedPattern()].load();
  }
  return trackRanges.get(track);
}

void PatternStore::setActiveRange(int track, const RandomRange& range,
                                  TrackRandomRanges& trackRanges) {
  if (settings.randomPerPattern.load() != 0) {
    patternRange[track][selectedPattern()].store(range);
  } else {
    trackRanges.set(track, range);
  }
}

// Loops over every slot, not only the tracks in use, so spare slots return to the constructor's
// state; play order becomes Chain.
void resetSequencerState(PatternStore& store, TrackRandomRanges& trackRanges) {
  for (int t = 0; t < kPatternTrackSlots; ++t) {
    clearTrackPatterns(store, t);
    clearRandomLayer(store, t);
    trackRanges.set(t, RandomRange{});
  }
  resetPatternSettings(store);
  resetSettings(store.settings, kPlayChain);
  store.settings.playSwitch = 1;
  store.settings.internalTempo = kDefaultInternalTempo;
}

void newPatterns(PatternStore& store, TrackRandomRanges& trackRanges) {
  for (int t = 0; t < store.tracksInUse(); ++t) {
    clearTrackPatterns(store, t);
    // The track's pattern ranges are cleared by clearTrackPatterns; the per-track ranges reset
    // only for tracks in use.
    for (RandomNote& note : store.randomLayer[t]) note.active = 0;
    trackRanges.set(t, RandomRange{});
  }
  resetPatternSettings(store);
  resetSettings(store.settings, kPlayLoop);
}

void resetTrackPattern(PatternStore& store, int track, int pattern) {
  if (!store.inUse(track) || !validPattern(pattern)) return;
  for (int s = 0; s < kStepsPerPattern; ++s) {
    store.clearStep(track, pattern, s);
    // The random layer is per track, not per pattern, so resetting any one pattern clears the
    // track's random flags at every step.
    store.randomLayer[track][s].active = 0;
  }
}

void resetPattern(PatternStore& store, int pattern) {
  for (int t = 0; t < store.tracksInUse(); ++t) resetTrackPattern(store, t, pattern);
}

void cleanTrackPattern(PatternStore& store, int track, int pattern) {
  if (!store.inUse(track) || !validPattern(pattern)) return;
  for (int s = 0; s < kStepsPerPattern; ++s) {
    // Below 5, or not a number: not a note worth keeping.
    if (!(store.velocity[track][pattern][s].load() >= kCleanVelocity)) {
      store.clearStep(track, pattern, s);
      // Only the random flag at this step index is cleared, whichever pattern is being cleaned.
      store.randomLayer[track][s].active = 0;
    }
  }
}

void clearRandomLayer(PatternStore& store, int track) {
  // Checks against the slot count rather than the tracks in use, because the constructor and the
  // full reset clear spare slots too.
  if (track < 0 || track >= kPatternTrackSlots) return;
  for (RandomNote& note : store.randomLayer[track]) note.clear();
}

void copyPattern(PatternStore& store, int from, int to) {
  if (!validPattern(from) || !validPattern(to) || from == to) return;
  for (int t = 0; t < store.tracksInUse(); ++t) {
    for (int s = 0; s < kStepsPerPattern; ++s) store.copyStep(t, from, s, t, to, s);
    store.patternRange[t][to].store(store.patternRange[t][from].load());
  }
  // The length is copied raw; lengthOf clamps it only when read.
  store.length[to] = store.length[from].load();
}

void copyTrack(PatternStore& store, TrackRandomRanges& trackRanges, int from, int to) {
  // The random layer is not copied; only the grid, the pattern ranges and the track range are.
  if (!store.inUse(from) || !store.inUse(to) || from == to) return;
  for (int p = 0; p < kPatternCount; ++p) {
    for (int s = 0; s < kStepsPerPattern; ++s) store.copyStep(from, p, s, to, p, s);
    store.patternRange[to][p].store(store.patternRange[from][p].load());
  }
  trackRanges.set(to, trackRanges.get(from));
}

void copySteps(PatternStore& store, int track, int pattern, int first, int last, int destination) {
  if (!store.inUse(track) || !validPattern(pattern)) return;
  // Source steps outside the pattern are not copied; the others keep their
  // distance to the destination.
  long long from = first;
  // Kept as long long so the shift below cannot overflow int: with first -3, last 5 and
  // destination 10, from becomes 0 and to 13, so steps 0..5 go to 13..18.
  long long to = destination;
  if (from < 0) {
    to -= from;
    from = 0;
  }
  // Source steps past 63 are dropped: a last of 100 reads as 63.
  const long long end = std::min<long long>(last, kStepsPerPattern - 1);
  // Nothing is copied when last is below the first valid source step.
  if (from > end) return;
  // Read every source step before writing, so overlapping ranges copy what
  // was there.
  float velocities[kStepsPerPattern], holds[kStepsPerPattern], fills[kStepsPerPattern];
  const int count = static_cast<int>(end - from + 1);
  const int source = static_cast<int>(from);
  for (int i = 0; i < count; ++i) {
    velocities[i] = store.velocity[track][pattern][source + i];
    holds[i] = store.hold[track][pattern][source + i];
    fills[i] = store.fill[track][pattern][source + i];
  }
  for (int i = 0; i < count; ++i) {
    // Each destination step outside 0..63 is skipped on its own: destination 60 with 8 steps
    // writes only 60..63.
    if (to + i < 0 || to + i >= kStepsPerPattern) continue;
    const int step = static_cast<int>(to + i);
    store.velocity[track][pattern][step] = velocities[i];
    store.hold[track][pattern][step] = holds[i];
    store.fill[track][pattern][step] = fills[i];
  }
}

}  // namespace vemo::drum
