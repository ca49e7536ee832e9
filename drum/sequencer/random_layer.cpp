/*
 * Builds, clears and commits each track's random layer for the selected pattern. randomizeTrack
 * turns the track's active range into a note count and passes it on as a density to
 * generateRandomLayer. generateRandomLayer clears the layer and places notes on free steps found
 * by freeStep. setPatternRandom supplies a density from a single code instead, and
 * regenerateRandomLayers runs randomizeTrack over the tracks in use, drawing from one generator in
 * track order. commitRandomLayers copies the active notes into the pattern grid and removes them
 * from the layer.
 */
#include "drum/sequencer/random_layer.h"

#include <algorithm>
#include <cmath>

#include "drum/sequencer/thread_random.h"

namespace vemo::drum {
namespace {

// Random holds are 1..16 quarter steps.
constexpr int kHoldQuarters = 16;
// rand() never exceeds this, so a larger maximum fill draws like this one.
constexpr int kLargestDrawnFill = CrtRandom::kMax;

// The integer part of a float fill limit, 0 when negative or not a number.
int maximumFillOf(float value) {
  // The negated test also catches NaN. Values below 1 give 0 and others are truncated, so a limit
  // of 3.7 allows fills 0..3.
  if (!(value >= 1.0f)) return 0;
  return value >= static_cast<float>(kLargestDrawnFill) ? kLargestDrawnFill
                                                        : static_cast<int>(value);
}

// The first step from start on (wrapping at length) that is free for a
// random note, or -1.
int freeStep(const PatternStore& store, int track, int pattern, int length, int start) {
  for (int i = 0; i < length; ++i) {
    // The search walks forward from the random start and wraps, so length 16 from 14 tries 14, 15,
    // 0, 1 and so on. A step taken by the layer or by the pattern is passed over, so notes never
    // stack.
    const int step = (start + i) % length;
    if (store.randomLayer[track][step].active.load() == 0 && !store.isNote(track, pattern, step)) {
      return step;
    }
  }
  return -1;
}

}  // namespace

void generateRandomLayer(PatternStore& store, const TrackRandomRanges& trackRanges, int track,
                         float density, CrtRandom& random) {
  // A track not in use keeps its layer untouched; it is not even cleared.
  if (!store.inUse(track)) return;
  clearRandomLayer(store, track);
  const int pattern = store.selectedPattern();
  const int length = store.lengthOf(pattern);
  // More notes than steps could never all find a place.
  const float wanted = std::isfinite(density) ? static_cast<float>(length) * density : 0.0f;
  const int count =
      wanted >= 1.0f ? static_cast<int>(std::min(wanted, static_cast<float>(length))) : 0;
  const int maximumFill = maximumFillOf(store.activeRange(track, trackRanges).maximumFill);

  for (int n = 0; n < count; ++n) {
    const int step = freeStep(store, track, pattern, length, randomBelow(random, length));
    if (step < 0) continue;
    RandomNote& note = store.randomLayer[track][step];
    note.active = 1;
    const int velocity = randomBelow(random, 128);
    note.velocity = static_cast<float>(velocity == 0 ? 1 : velocity);
    // randomBelow(16) + 1 is 1..16 quarters, so a draw of 7 gives a hold of 2.0.
    note.hold = static_cast<float>(randomBelow(random, kHoldQuarters) + 1) * 0.25f;
    note.fill = static_cast<float>(randomBelow(random, maximumFill + 1));
  }
}

void randomizeTrack(PatternStore& store, const TrackRandomRanges& trackRanges, int track,
                    CrtRandom& random) {
  if (!store.inUse(track)) return;
  const RandomRange range = store.activeRange(track, trackRanges);
  const int minimum = notesPerSixteenSteps(range.minimumCode);
  const int maximum = notesPerSixteenSteps(range.maximumCode);
  int count = maximum;
  // With only a maximum, the count stays at the maximum. A minimum at or above the maximum gives
  // the minimum. A minimum below the maximum draws uniformly, so codes 2 and 4 give 2 +
  // randomBelow(5), that is 2..6 notes per 16 steps.
  if (minimum != kNoDensity) {
    count = minimum;
    if (maximum != kNoDensity && minimum < maximum) {
      count = minimum + randomBelow(random, maximum - minimum + 1);
    }
  }
  // No range (-1) gives a negative density: the layer is only cleared.
  generateRandomLayer(store, trackRanges, track, static_cast<float>(count) / 16.0f, random);
}

void regenerateRandomLayers(PatternStore& store, const TrackRandomRanges& trackRanges,
                            CrtRandom& random) {
  for (int t = 0; t < store.tracksInUse(); ++t) randomizeTrack(store, trackRanges, t, random);
}

void setPatternRandom(PatternStore& store, const TrackRandomRanges& trackRanges, int track,
                      int code, CrtRandom& random) {
  const int notes = code >= 1 && code < kDensityCodeCount ? kNotesPerSixteenSteps[code] : 0;
  // Code 3 gives 4 notes per 16 steps, a density of 0.25, so a 32-step pattern gets 8 notes. Codes
  // outside 1..6 give density 0 and only clear the layer.
  generateRandomLayer(store, trackRanges, track, static_cast<float>(notes) / 16.0f, random);
}

void clearRandomLayers(PatternStore& store) {
  for (int t = 0; t < store.tracksInUse(); ++t) {
    for (RandomNote& note : store.randomLayer[t]) {
      note.active = 0;
      note.velocity = 0.0f;
      note.hold = 1.0f;
    }
  }
}

void commitRandomLayers(PatternStore& store) {
  const int pattern = store.selectedPattern();
  for (int t = 0; t < store.tracksInUse(); ++t) {
    // All kStepsPerPattern steps are scanned, not only the pattern's length. Only active notes
    // overwrite the selected pattern's velocity, hold and fill.
    for (int s = 0; s < kStepsPerPattern; ++s) {
      RandomNote& note = store.randomLayer[t][s];
      if (note.active.load() == 0) continue;
      store.velocity[t][pattern][s] = note.velocity.load();
      store.hold[t][pattern][s] = note.hold.load();
      store.fill[t][pattern][s] = note.fill.load();
      note.clear();
    }
  }
}

}  // namespace vemo::drum
