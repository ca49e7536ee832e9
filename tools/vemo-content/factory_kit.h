// The factory kits: which of the twelve factory sounds sits on which track,
// and how each kit sets the tracks' level, pan, tune and choke.
//
// Track order follows the General MIDI drum notes from 36 on, the notes the
// tracks play under by default (36 + track), so a standard MIDI drum part
// mostly sounds right: 36 kick, 37 side stick (rim), 38 snare, 39 clap,
// 41 and 43 low and high floor toms (low and mid tom), 42 closed hat,
// 45 tom (high tom) and 46 open hat are where General MIDI has them. The
// three sounds without a General MIDI note in 36..47 fill the rest where
// they do least harm: the deep kick on 40 (electric snare), the cowbell on
// 44 (pedal hat) and the cymbal on 47 (low-mid tom).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "drum/files/kit_file.h"

namespace vemo::content {

inline constexpr int kKitTracks = 12;

// The sound of each track: the sample's file name without ".wav".
extern const std::array<std::string_view, kKitTracks> kTrackSounds;

// The track a sound sits on, or nothing for an unknown name.
std::optional<int> trackOfSound(std::string_view sound);

// How a kit sets one track.
struct TrackMix {
  float levelDb = 0.0f;  // gain of the track, 0 dB = unity
  float pan = 0.0f;      // -1 left .. 1 right
  float tune = 0.0f;     // semitones
  bool choke = false;    // tracks with choke on cut each other
};

struct KitDesign {
  std::string_view name;  // the file name without ".drs"
  std::array<TrackMix, kKitTracks> tracks;
};

// "Default" (the kit "New Program" loads) and "PulsorRand" (the default
// program's kit).
extern const std::array<KitDesign, 2> kFactoryKits;
const KitDesign* findKit(std::string_view name);

// The settings' knob values for a level in dB and a pan in -1..1.
float levelKnob(float decibels);
float panKnob(float pan);

// The kit file's contents: every track's sample stored relative to the
// application folder ("\Samples\Kick.wav") and its mix; other settings at
// their defaults.
drum::KitFile buildKit(const KitDesign& design);

}  // namespace vemo::content
