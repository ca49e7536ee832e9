// The patterns as a Standard MIDI File: format 0, one track, 96 ticks per
// quarter note (a step is 24 ticks), all notes on channel 1, no running
// status and no meta event but the end of track. The file plays what the
// sequencer plays: the selected pattern (play order Loop, or nothing in
// chain), else every pattern in chain in index order; swing delays odd
// steps; a step with fill f sounds f + 1 hits a quarter step (6 ticks)
// apart with the velocities the fill attenuation gives them. A hit lasts
// until the next quarter step, a step without fill for the whole step.
// Velocities are held to 1..127 (0 would be a note-off); tracks whose note
// lies outside 0..127 are left out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drum/sequencer/pattern_store.h"

namespace vemo::drum {

inline constexpr int kMidiTicksPerQuarter = 96;
inline constexpr int kMidiTicksPerStep = 24;

// The file image for the store's patterns and sequencer settings; trackNotes
// holds the note of every track in use (at least store.tracksInUse()
// entries; missing ones leave their tracks out).
std::vector<uint8_t> buildMidiFile(const PatternStore& store, std::span<const float> trackNotes);

}  // namespace vemo::drum
