// The hits of one step: a step with fill f sounds f + 1 times, a quarter
// step apart, with velocities shaped by the fill attenuation F (0..128):
// 64 keeps them equal, above 64 they fall from the step's velocity, below
// 64 they rise toward it (the last hit at the step's velocity).
//
// Limits, which only values from outside the editor reach: a fill above 15
// plays as 15 (16 hits over four steps); a fill below 0 plays no hit; a hit
// velocity is held to 1..127, so a hit is never a note-off (velocity 0) and
// never more than the loudest note.
#pragma once

namespace vemo::drum {

inline constexpr int kMaxPlayedFill = 15;
inline constexpr int kMaxFillHits = kMaxPlayedFill + 1;

struct FillHits {
  int count = 0;
  int velocity[kMaxFillHits] = {};
};

FillHits fillHits(float velocity, float fill, int fillAttenuation);

// Sample offset of hit k from the step's start: the integer part of
// k × samplesPerStep × 0.25.
inline int fillHitOffset(int hit, double samplesPerStep) {
  return static_cast<int>(hit * samplesPerStep * 0.25);
}

}  // namespace vemo::drum
