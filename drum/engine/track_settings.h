// The per-track settings the mixer, the voices and the host parameters read:
// one float per track and setting, 16 tracks. Settings 1 to 19 carry the
// numbers by which the host parameters and the editor address them; the
// rest are named fields. Written by the user-interface thread, read by the
// render (SharedFloat: no lock, no torn values).
#pragma once

#include <array>

#include "drum/engine/engine_limits.h"
#include "drum/engine/shared_float.h"

namespace vemo::drum {

enum class Setting : int {
  Level = 1,
  Pan = 2,
  Send1 = 3,
  Send2 = 4,
  Tune = 5,
  LevelVelocity = 6,
  TuneVelocity = 7,
  Mute = 8,
  Decay = 9,
  Reverse = 10,
  Loop = 11,
  SampleStart = 12,
  SampleEnd = 13,
  RandomMinimumDensity = 14,
  RandomMaximumDensity = 15,
  RandomMaximumFill = 16,
  Choke = 17,
  TuneScaleOn = 18,
  SynthOn = 19,
};
inline constexpr int kNumberedSettings = 19;

// Level 0.869176 is unity gain: 200^0.869176 / 100 = 1.
inline constexpr float kUnityLevel = 0.869176f;

// Equaliser band defaults: 100, 500 and 2000 Hz (20·800^value), Q 0.707, 0 dB.
inline constexpr std::array<float, kEqBands> kDefaultEqFrequency = {0.2407676f, 0.4815352f,
                                                                    0.6889311f};
inline constexpr float kDefaultEqQ = 0.707f;

// One equaliser's settings (a track's or the master's).
struct EqSettings {
  SharedFloat frequency[kEqBands];
  SharedFloat q[kEqBands];
  SharedFloat gain[kEqBands];

  void reset();
};

struct TrackSettings {
  // Numbered settings, [setting][track]; index 0 is unused.
  SharedFloat numbered[kNumberedSettings + 1][kMaxTracks];
  SharedFloat synthSampleMix[kMaxTracks];
  SharedFloat eqOnSynth[kMaxTracks];
  SharedFloat phaseInvert[kMaxTracks];
  SharedFloat eqOnSample[kMaxTracks];
  EqSettings eq[kMaxTracks];
  SharedFloat tuneScale[kMaxTracks][12];  // one flag per semitone of the octave

  TrackSettings() {
    for (int t = 0; t < kMaxTracks; ++t) resetTrack(t);
  }

  float get(int track, Setting setting) const { return numbered[static_cast<int>(setting)][track]; }
  void set(int track, Setting setting, float value) {
    numbered[static_cast<int>(setting)][track] = value;
  }
  bool isOn(int track, Setting setting) const { return get(track, setting) != 0.0f; }

  // The defaults of one track.
  void resetTrack(int track);
};

}  // namespace vemo::drum
