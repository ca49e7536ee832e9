// The random graph: two rectangles (A and B) whose horizontal extent is a
// range of density codes and whose vertical extent is a band of tracks.
// After every change of one rectangle the tracks of the other rectangle's
// band keep what they have, the rest of the edited rectangle's band gets its
// range and a fresh random layer, and every other track in use loses its
// range and its random notes.
#pragma once

#include "common/crt_random.h"
#include "drum/sequencer/pattern_store.h"

namespace vemo::drum {

// A band of tracks: first..last, or none (first > last).
struct TrackBand {
  int first = -1;
  int last = -1;
};

// The tracks a rectangle's top and bottom cover with trackCount tracks: the
// integer parts of top × T × 0.95 and bottom × T × 0.95, so a rectangle
// reaching the bottom ends at the last track.
TrackBand graphBand(float top, float bottom, int trackCount);

// Applies the graph after rectangle `edited` (kGraphA or kGraphB) changed.
void applyRandomGraph(PatternStore& store, TrackRandomRanges& trackRanges, int edited,
                      CrtRandom& random);

}  // namespace vemo::drum
