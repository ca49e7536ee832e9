// The compressor's laws: how its knobs become threshold, ratio, knee,
// make-up, time constants and lookahead, and the static curve they shape.
// Levels use the effect's decibel scale, 6 per doubling of amplitude:
// dB = 6 * log2(ratio). The signal path, its tests and the editor's curve
// display all use these.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vemo::effects::compressor {

// Fixed output trim: 2^(-1/12), -0.5 on the effect's scale.
constexpr float kOutputTrim = 0.9438743f;
// The make-up gain never exceeds 2^10.
constexpr float kMaxMakeup = 1024.0f;
// Longest lookahead, in seconds (Lookahead 1).
constexpr float kMaxLookaheadSeconds = 0.005f;

inline float thresholdFor(float v) { return 60.0f * v - 60.0f; }
inline float ratioFor(float v) { return v < 0.99f ? std::pow(52.0f, v) : 1000.0f; }
inline float kneeFor(float v) { return 24.0f * v; }

// C in the knee's law, from the ratio and the knee's half-width; 0 for a
// hard knee. Equal to (R - 1) / (2K (R + 1)).
inline float kneeCoefficient(float ratio, float knee) {
  return knee > 0.0f ? (2.0f / (1.0f / ratio + 1.0f) - 1.0f) * 0.5f / knee : 0.0f;
}

// The make-up compensates the threshold; Level adds -15..+15 on top.
inline float makeupFor(float level, float threshold) {
  return std::min(std::exp2((30.0f * level - 15.0f - threshold) / 6.0f), kMaxMakeup);
}

// One-pole coefficients per sample: attack 0.5 * 1000^v ms, release
// 0.02 * 500^v s.
inline float attackCoefficient(float v, float rate) {
  return std::exp(-1.0f / (std::pow(1000.0f, v) * rate / 2000.0f));
}
inline float releaseCoefficient(float v, float rate) {
  return std::exp(-1.0f / (std::pow(500.0f, v) * rate * 0.02f));
}

// Beyond any real rate: 5 ms at 13 MHz.
constexpr int32_t kLongestLookahead = 65535;

// The audio path's delay behind the detector, 0 to 5 ms, in samples.
inline int32_t lookaheadSamples(float v, float rate) {
  const float samples = v * rate * kMaxLookaheadSeconds;
  return samples < static_cast<float>(kLongestLookahead) ? static_cast<int32_t>(samples)
                                                         : kLongestLookahead;
}

// The shape of the static curve with its derived values.
struct CurveShape {
  float threshold = -60.0f;      // T
  float ratio = 1.0f;            // R
  float knee = 0.0f;             // K, half-width of the knee
  float kneeCoefficient = 0.0f;  // C from R and K
  float slope = 0.0f;            // 1 - 1/R, the reduction per dB above the knee
};

inline CurveShape curveShape(float threshold, float ratio, float knee) {
  return {threshold, ratio, knee, kneeCoefficient(ratio, knee), 1.0f - 1.0f / ratio};
}

// Gain reduction (>= 0) at the detector level l: none up to T - K, the
// knee's law x (1 - 1 / (1 + C x)) with x = l - T + K up to T + K, then
// (1 - 1/R)(l - T). The two laws meet at T + K.
inline float curveReduction(float level, const CurveShape& s) {
  if (level <= s.threshold - s.knee) return 0.0f;
  if (level < s.threshold + s.knee) {
    const float x = level - s.threshold + s.knee;
    return x * (1.0f - 1.0f / (1.0f + s.kneeCoefficient * x));
  }
  return s.slope * (level - s.threshold);
}

// Older chunks stored Level as a make-up of 50 v on top of the threshold
// compensation; today's Level is -15..+15 relative to it. The old value
// lambda of a record with Threshold theta becomes this (limited to 0..1).
inline float levelFromUnversioned(float lambda, float theta) {
  const float level = (50.0f * lambda + thresholdFor(theta) + 15.0f) / 30.0f;
  return std::clamp(level, 0.0f, 1.0f);
}

}  // namespace vemo::effects::compressor
