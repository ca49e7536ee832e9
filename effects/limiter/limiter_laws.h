// The limiter's laws: how Threshold and Release become the pre-gain and the
// envelope's release, the fixed attack and lookahead, and the ceiling.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vemo::effects::limiter {

// The envelope rises halfway to a larger peak per sample.
constexpr float kAttack = 0.5f;
// No output sample goes beyond this magnitude.
constexpr float kCeiling = 0.99f;
// The lookahead's ring, and the longest lookahead it holds.
constexpr int32_t kRingLength = 512;
constexpr int32_t kMaxLookahead = kRingLength - 1;

// Threshold v in dB: -20 (pre-gain +20 dB) at 0, 0 at 1.
inline float thresholdDb(float v) { return (v - 1.0f) * 20.0f; }
inline float preGainFor(float v) { return std::pow(10.0f, 1.0f - v); }

// The time the envelope takes to fall by 40 dB: 20 * 100^v ms.
inline float releaseMilliseconds(float v) { return 20.0f * std::pow(100.0f, v); }
inline float releaseCoefficient(float v, float rate) {
  return std::pow(0.01f, 1.0f / (releaseMilliseconds(v) * rate * 0.001f));
}

// 2.5 ms, at most the ring's longest.
inline int32_t lookaheadSamples(float rate) {
  const float samples = rate * 0.5f * 0.005f;
  return samples < static_cast<float>(kMaxLookahead) ? static_cast<int32_t>(samples)
                                                     : kMaxLookahead;
}

}  // namespace vemo::effects::limiter
