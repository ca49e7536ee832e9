/*
 * Track-menu edits and rotation, built on PatternStore. Reset and clean hand the selected pattern
 * to the per-pattern functions. Measure duplication is made of copySteps calls within one page,
 * and rotation shifts each track's steps with copyStep. TrackClipboard remembers only a track
 * index, so a paste copies the source track as it is at paste time, not as it was at copy time.
 */
#include "drum/sequencer/pattern_editing.h"

namespace vemo::drum {
namespace {

constexpr int kStepsPerMeasure = 4;

// kPages is 64 / 16 = 4, so pages 0..3 are valid.
bool validPage(int page) { return page >= 0 && page < kPages; }

// Rotates one track's steps 0..length-1 by one place: toward step 0
// (left) or away from it (right).
void rotateTrack(PatternStore& store, int track, int pattern, int length, bool left) {
  const int last = length - 1;
  const int from = left ? 0 : last;
  // The step that falls off one end is saved before the shift overwrites it, then written to the
  // freed end; the random layer does not move.
  const float velocity = store.velocity[track][pattern][from];
  const float hold = store.hold[track][pattern][from];
  const float fill = store.fill[track][pattern][from];
  if (left) {
    // Left walks upward and right walks downward, so each source is read before it is overwritten:
    // [a,b,c,d] rotated left becomes [b,c,d,a].
    for (int s = 0; s < last; ++s) store.copyStep(track, pattern, s + 1, track, pattern, s);
  } else {
    for (int s = last; s > 0; --s) store.copyStep(track, pattern, s - 1, track, pattern, s);
  }
  const int to = left ? last : 0;
  store.velocity[track][pattern][to] = velocity;
  store.hold[track][pattern][to] = hold;
  store.fill[track][pattern][to] = fill;
}

void rotate(PatternStore& store, bool left) {
  const int pattern = store.selectedPattern();
  // lengthOf keeps the length within 1..64; at length 1 both loops are empty and the step is
  // written back onto itself.
  const int length = store.lengthOf(pattern);
  for (int t = 0; t < store.tracksInUse(); ++t) rotateTrack(store, t, pattern, length, left);
}

}  // namespace

void resetTrack(PatternStore& store, int track) {
  resetTrackPattern(store, track, store.selectedPattern());
}

void cleanTrack(PatternStore& store, int track) {
  cleanTrackPattern(store, track, store.selectedPattern());
}

void duplicateFirstMeasure(PatternStore& store, int track, int page) {
  if (!validPage(page)) return;
  const int first = page * kStepsPerPage;
  // i runs 1..3: on page 1, steps 16..19 go to 20, 24 and 28.
  for (int i = 1; i < kStepsPerPage / kStepsPerMeasure; ++i) {
    copySteps(store, track, store.selectedPattern(), first, first + kStepsPerMeasure - 1,
              first + i * kStepsPerMeasure);
  }
}

void duplicateFirstTwoMeasures(PatternStore& store, int track, int page) {
  if (!validPage(page)) return;
  const int first = page * kStepsPerPage;
  const int half = kStepsPerPage / 2;
  // On page 2, steps 32..39 are copied to 40..47.
  copySteps(store, track, store.selectedPattern(), first, first + half - 1, first + half);
}

void rotateLeft(PatternStore& store) { rotate(store, true); }
void rotateRight(PatternStore& store) { rotate(store, false); }

void TrackClipboard::copy(const PatternStore& store, int track) {
  // A track that is not in use is ignored, and the earlier source stays.
  if (store.inUse(track)) source_ = track;
}

bool TrackClipboard::paste(PatternStore& store, TrackRandomRanges& trackRanges, int track) const {
  if (source_ < 0) return false;
  // Returns true whenever a source is remembered, even when copyTrack does nothing because source
  // and target are the same or one is out of use.
  copyTrack(store, trackRanges, source_, track);
  return true;
}

}  // namespace vemo::drum
