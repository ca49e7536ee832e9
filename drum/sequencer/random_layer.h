// The random layer: notes the generator adds on top of the selected pattern
// without changing it. They are only placed on empty steps, played where the
// pattern's own step is empty, and can be cleared or committed into the
// pattern. Every operation works on the tracks in use and the selected
// pattern; track indexes outside the tracks in use are ignored.
#pragma once

#include "common/crt_random.h"
#include "drum/sequencer/pattern_store.h"

namespace vemo::drum {

// Clears the track's random layer, then places the integer part of
// length × density random notes (density: notes per step) on steps where
// neither the pattern nor the layer has a note; a note that finds no free
// step is dropped. Velocity 1..127, hold 0.25..4.0 in quarter steps, fill
// 0..the maximum fill of the track's range.
void generateRandomLayer(PatternStore& store, const TrackRandomRanges& trackRanges, int track,
                         float density, CrtRandom& random);

// Draws a note count from the track's random range (minimum and maximum
// density codes) and generates the layer with it.
void randomizeTrack(PatternStore& store, const TrackRandomRanges& trackRanges, int track,
                    CrtRandom& random);

// randomizeTrack for every track in use.
void regenerateRandomLayers(PatternStore& store, const TrackRandomRanges& trackRanges,
                            CrtRandom& random);

// The per-track "Pattern Random" choice: code 1..6 gives 1, 2, 4, 6, 8 or 12
// notes per 16 steps, any other code none.
void setPatternRandom(PatternStore& store, const TrackRandomRanges& trackRanges, int track,
                      int code, CrtRandom& random);

// Every random note of the tracks in use removed (their fills are left: an
// inactive step's fill is never read).
void clearRandomLayers(PatternStore& store);

// Every random note of the tracks in use written into the selected pattern
// (velocity, hold and fill) and removed from the layer.
void commitRandomLayers(PatternStore& store);

}  // namespace vemo::drum
