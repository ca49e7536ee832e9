// The pattern store: 16 patterns of up to 64 steps for every track, the
// random layer, the random ranges, the pattern lengths and chain flags and
// the sequencer settings, all in fixed arrays sized for the capacities.
// Nothing in it is ever allocated, resized or freed: the render reads it
// while the editor and the file readers write it in place (relaxed.h).
//
// Invariants, which every writer keeps and every reader enforces again when
// it turns a field into an index (lengthOf, selectedPattern): the selected
// pattern is 0..15, a pattern's length 1..64. Tracks at or beyond the track
// count keep what the full reset put there and are never played, edited,
// saved or randomised.
#pragma once

#include "drum/sequencer/random_range.h"
#include "drum/sequencer/relaxed.h"

namespace vemo::drum {

inline constexpr int kPatternCount = 16;
inline constexpr int kStepsPerPattern = 64;
inline constexpr int kPatternTrackSlots = kRandomTrackSlots;
inline constexpr int kDefaultPatternLength = 16;
inline constexpr int kDefaultFillAttenuation = 64;
inline constexpr int kDefaultInternalTempo = 120;
// Swing and fill attenuation are fader positions times 128.
inline constexpr int kFaderSteps = 128;

enum PlayOrder : int { kPlayLoop = 0, kPlayChain = 1, kPlayRandom = 2 };

// A note the random generator placed on top of the playing pattern.
struct RandomNote {
  Relaxed<int> active{0};
  Relaxed<float> velocity{0.0f};
  Relaxed<float> hold{1.0f};  // 0.25..4.0; not read by playback
  Relaxed<float> fill{0.0f};

  void clear() {
    active = 0;
    velocity = 0.0f;
    hold = 1.0f;
    fill = 0.0f;
  }
};

// A rectangle of the random graph, as fractions 0..1 of the graph: the
// horizontal axis is the density code, the vertical axis the track.
struct GraphRectangle {
  Relaxed<float> left, right, top, bottom;

  void clear() { left = right = top = bottom = 0.0f; }
};

enum GraphRectangleIndex : int { kGraphA = 0, kGraphB = 1 };

struct SequencerSettings {
  Relaxed<int> selectedPattern{0};  // edited, and queued to play next
  Relaxed<int> playOrder{kPlayChain};
  Relaxed<int> swing{0};  // 0..128: odd steps late by swing/128 of a step
  Relaxed<int> fillAttenuation{kDefaultFillAttenuation};  // 0..128, 64 flat
  Relaxed<int> randomAuto{0};  // regenerate the random layers every cycle
  Relaxed<int> randomPerPattern{0};
  Relaxed<int> randomGraphShown{0};
  GraphRectangle graph[2];
  Relaxed<int> playSwitch{1};  // the sequencer runs while the transport plays
  Relaxed<int> internalTempo{kDefaultInternalTempo};  // BPM under the companion host
};

struct PatternStore {
  // Tracks in use, 12 or 8: fixed by the owner right after construction.
  int trackCount = 12;

  // The step grid, [track][pattern][step]. Velocity 0 is an empty step.
  Relaxed<float> velocity[kPatternTrackSlots][kPatternCount][kStepsPerPattern];
  Relaxed<float> hold[kPatternTrackSlots][kPatternCount][kStepsPerPattern];
  Relaxed<float> fill[kPatternTrackSlots][kPatternCount][kStepsPerPattern];

  // Per track: the random notes over the playing pattern.
  RandomNote randomLayer[kPatternTrackSlots][kStepsPerPattern];
  // Per track and pattern: the random range.
  RandomRangeCell patternRange[kPatternTrackSlots][kPatternCount];

  Relaxed<int> length[kPatternCount];
  Relaxed<int> inChain[kPatternCount];

  SequencerSettings settings;

  // Everything at its full-reset value (the per-track ranges, which live with
  // the track settings, are not part of the store).
  PatternStore();

  // Readers that hold the invariants whatever a writer left.
  int tracksInUse() const;
  int selectedPattern() const;
  int lengthOf(int pattern) const;
  bool inUse(int track) const { return track >= 0 && track < tracksInUse(); }
  bool isNote(int track, int pattern, int step) const {
    return velocity[track][pattern][step].load() != 0.0f;
  }

  void clearStep(int track, int pattern, int step);
  void copyStep(int fromTrack, int fromPattern, int fromStep, int toTrack, int toPattern,
                int toStep);
  // The range the random generator reads for a track: the selected
  // pattern's range when random per pattern is on, else the track's own.
  RandomRange activeRange(int track, const TrackRandomRanges& trackRanges) const;
  void setActiveRange(int track, const RandomRange& range, TrackRandomRanges& trackRanges);
};

bool validPattern(int pattern);
bool validStep(int step);

// Resets (all indexes out of range are ignored) ------------------------------

// Full reset: every track slot, every pattern, every setting, and the
// per-track ranges of all 16 slots.
void resetSequencerState(PatternStore& store, TrackRandomRanges& trackRanges);
// "New Patterns": the patterns of the tracks in use and the settings; play
// order Loop. The random layers keep everything but their active flags.
void newPatterns(PatternStore& store, TrackRandomRanges& trackRanges);
// One pattern of every track in use cleared, and their random layers' flags.
void resetPattern(PatternStore& store, int pattern);
void resetTrackPattern(PatternStore& store, int track, int pattern);
// Steps of velocity below 5 cleared, with the random flag at each.
void cleanTrackPattern(PatternStore& store, int track, int pattern);
// Every random note of a track removed (active 0, velocity 0, hold 1, fill 0).
void clearRandomLayer(PatternStore& store, int track);

// Copies ---------------------------------------------------------------------

// Steps, random range and length of one pattern over another, for every
// track in use (the chain flag stays).
void copyPattern(PatternStore& store, int from, int to);
// All 16 patterns' steps and ranges and the per-track range of one track
// over another.
void copyTrack(PatternStore& store, TrackRandomRanges& trackRanges, int from, int to);
// Steps first..last of one track and pattern to the steps from destination
// on; steps outside 0..63 on either side are not copied.
void copySteps(PatternStore& store, int track, int pattern, int first, int last, int destination);

}  // namespace vemo::drum
