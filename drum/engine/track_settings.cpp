/*
 * Resets one equaliser, or one track's settings, to their defaults by storing each value in turn;
 * the TrackSettings constructor runs resetTrack for every track.
 */
#include "drum/engine/track_settings.h"

namespace vemo::drum {

void EqSettings::reset() {
  for (int band = 0; band < kEqBands; ++band) {
    frequency[band] = kDefaultEqFrequency[band];
    q[band] = kDefaultEqQ;
    gain[band] = 0.0f;
  }
}

void TrackSettings::resetTrack(int t) {
  // Every numbered setting starts at 0, so only those with another default are set after; random
  // maximum fill, for one, stays 0.
  for (int s = 1; s <= kNumberedSettings; ++s) numbered[s][t] = 0.0f;
  set(t, Setting::Level, kUnityLevel);
  set(t, Setting::Pan, 0.5f);
  set(t, Setting::LevelVelocity, 1.0f);
  set(t, Setting::Decay, 1.0f);
  set(t, Setting::SampleEnd, 1.0f);
  set(t, Setting::RandomMinimumDensity, -1.0f);
  set(t, Setting::RandomMaximumDensity, -1.0f);
  synthSampleMix[t] = 0.5f;
  eqOnSynth[t] = 0.0f;
  phaseInvert[t] = 0.0f;
  eqOnSample[t] = 0.0f;
  eq[t].reset();
  for (SharedFloat& flag : tuneScale[t]) flag = 1.0f;
}

}  // namespace vemo::drum
