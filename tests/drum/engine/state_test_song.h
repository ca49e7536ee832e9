// A drum machine state that uses every part of the program chunk: samples
// inside and outside the application folder, track settings, equalisers,
// scale flags, two chained patterns with fills, swing and holds, the master
// equaliser and the sequencer settings. And the chunk helpers of the state
// tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drum_test_rig.h"

namespace vemo::drum::testing {

// The song's samples: inside the application folder, in the user's home,
// and elsewhere.
inline const std::string kKickPath = inApplicationFolder("Samples/kick.wav");
inline const std::string kSnarePath = support::localPath("/home/drummer/snare.wav");
inline const std::string kHatPath = support::localPath("/kit/hat.wav");

// A decaying noise burst, different for every seed.
inline std::vector<int16_t> drumFrames(uint32_t seed, int frames = 12000) {
  std::vector<int16_t> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double envelope = 1.0 - static_cast<double>(i) / frames;
    out[static_cast<size_t>(i)] =
        static_cast<int16_t>((static_cast<int32_t>(seed >> 16) - 32768) * 0.6 * envelope);
  }
  return out;
}

inline std::vector<uint8_t> chunkOf(VemoDrums& drums) {
  void* data = nullptr;
  const int32_t size = drums.getChunk(&data, true);
  if (size <= 0 || data == nullptr) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  return {bytes, bytes + size};
}

inline int32_t restore(VemoDrums& drums, std::vector<uint8_t> bytes) {
  return drums.setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), true);
}

// The sample files of the song, in the rig's memory files.
inline void addSongSamples(DrumRig& rig) {
  rig.files.files[kKickPath] = waveFile(drumFrames(1, 16000));
  rig.files.files[kSnarePath] = waveFile(drumFrames(2, 9000), 22050);
  rig.files.files[kHatPath] = waveFile(drumFrames(3, 3000));
}

inline void buildSong(DrumRig& rig) {
  addSongSamples(rig);
  VemoDrums& d = *rig.drums;
  d.setTrackSample(0, kKickPath);
  d.setTrackSample(1, kSnarePath);
  d.setTrackSample(5, kHatPath);
  d.setTrackSample(9, kKickPath);

  TrackSettings& s = d.trackSettings();
  const auto set = [&](int t, Setting setting, float value) {
    s.set(t, setting, value);
    d.trackSettingChanged(t, setting);
  };
  set(0, Setting::Level, 0.7f);
  set(0, Setting::Pan, 0.3f);
  set(0, Setting::Tune, -3.0f);
  set(1, Setting::Send1, 0.4f);
  set(1, Setting::SampleStart, 0.1f);
  set(5, Setting::TuneVelocity, 4.0f);
  set(5, Setting::Choke, 1.0f);
  set(9, Setting::Choke, 1.0f);
  set(9, Setting::Reverse, 1.0f);
  set(3, Setting::Mute, 1.0f);
  for (int f = 0; f < 12; f += 2) s.tuneScale[5][f] = 0.0f;
  set(5, Setting::TuneScaleOn, 1.0f);
  s.eqOnSample[0] = 1.0f;
  s.eq[0].gain[1] = 0.4f;
  s.eq[0].frequency[2] = 0.3f;
  s.phaseInvert[9] = 1.0f;
  s.synthSampleMix[9] = 0.8f;
  for (int band = 0; band < 3; ++band) d.equaliserBandChanged(0, band);
  d.masterEqSettings().gain[0] = -0.25f;
  d.setMasterEqOn(true);
  for (int band = 0; band < 3; ++band) d.equaliserBandChanged(-1, band);

  PatternStore& p = d.patterns();
  for (int step = 0; step < 16; step += 4) p.velocity[0][0][step] = 127;
  p.velocity[1][0][4] = 100;
  p.fill[1][0][4] = 2;
  p.velocity[1][0][12] = 90;
  for (int step = 1; step < 16; step += 2) {
    p.velocity[5][0][step] = 60;
    p.hold[5][0][step] = 2;
  }
  for (int step = 0; step < 12; step += 3) p.velocity[9][1][step] = 110;
  p.velocity[0][1][6] = 80;
  p.fill[0][1][6] = 1;
  p.length[1] = 12;
  p.inChain[0] = 1;
  p.inChain[1] = 1;
  p.patternRange[2][1].store({1, 4, 2});
  p.settings.playOrder = kPlayChain;
  p.settings.swing = 30;
  p.settings.fillAttenuation = 90;
  p.settings.graph[kGraphB].right = 0.5f;
  d.trackRandomRanges().set(4, {0, 3, 1});
  d.midiOptions().patternTriggerKey = 100;
  d.setSlotEnabled(1, true);
}

}  // namespace vemo::drum::testing
