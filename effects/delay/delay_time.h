// The delay's time laws: the free time in seconds, the time locked to the
// host tempo in sixteenth notes, the tempo taken from the host's time
// information and the longest delay the lines hold at a rate.
#pragma once

#include "platform/vst/vst_abi.h"

namespace vemo::effects::delay {

// The tempo when the host gives none (or none usable).
constexpr double kFallbackTempo = 120.0;

// The longest delay at a rate, in samples: 524287 at 44.1 kHz (about 11.9 s,
// 16 sixteenths at 20.2 BPM), the same time at every rate.
double longestDelay(double rate);

// Free time: rate * 0.05 * 50^time samples (0.05 s to 2.5 s), time held to 0..1.
double freeDelay(float time, double rate);

// Synced time: trunc(n * (15 / tempo) * rate) samples for n = 1 + trunc(15 * step)
// sixteenths (step held to 0..1), at most longestDelay(rate) and at least
// one sample.
double syncedDelay(float step, double tempo, double rate);

// The host's tempo when its time information has one (tempo-valid flag) of
// at least 1 BPM, unrounded; kFallbackTempo otherwise.
double hostTempo(const vst::VstTimeInfo* info);

}  // namespace vemo::effects::delay
