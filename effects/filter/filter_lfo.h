// The filter's low-frequency oscillator, advanced once per control step:
// a phase over 16384 table positions, a raw value -1..1 of one of five
// waves, and the output = raw value * depth.
#pragma once

#include "common/crt_random.h"

namespace vemo::effects::filter {

class FilterLfo {
 public:
  static constexpr int kPositions = 16384;
  enum Wave : int { kSine = 0, kSquare, kSawDown, kSawUp, kSampleAndHold };

  // Builds the shared sine table on first use (host thread).
  FilterLfo();

  // Table positions per control step for the LfoRate knob value: one period
  // lasts 25 / 500^rate seconds.
  static float increment(float rate, float sampleRate);
  // Output scale for the LfoDepth knob value: 400^depth / 200, 0 at or below 0.01.
  static float depth(float depthValue);

  // One control step. holdSampleAndHold keeps the sample-and-hold value
  // (it then changes only at restarts).
  void advance(float increment, float depth, int wave, bool holdSampleAndHold) {
    phase_ += increment;
    while (phase_ >= static_cast<float>(kPositions)) phase_ -= static_cast<float>(kPositions);
    if (phase_ < 0.0f) phase_ = 0.0f;
    const int p = static_cast<int>(phase_);
    switch (wave) {
      case kSine:
        raw_ = sine_[p];
        break;
      case kSquare:
        raw_ = p < kHalf ? 1.0f : -1.0f;
        break;
      case kSawDown:
        raw_ = 1.0f - static_cast<float>(p) / kHalf;
        break;
      case kSawUp:
        raw_ = static_cast<float>(p) / kHalf - 1.0f;
        break;
      case kSampleAndHold:
        // A new value when the next step crosses the middle of the period.
        if (!holdSampleAndHold && p < kHalf &&
            static_cast<int>(phase_ + increment) % kPositions >= kHalf) {
          raw_ = randomValue();
        }
        break;
      default:
        break;
    }
    output_ = depth * raw_;
  }

  // Back to the start of the period (an envelope trigger with LfoSync on):
  // a fresh random raw value when newRandomValue, else 0.
  void restart(bool newRandomValue);

  float output() const { return output_; }
  float raw() const { return raw_; }

 private:
  static constexpr int kHalf = kPositions / 2;

  float randomValue() { return static_cast<float>(random_.next()) / 16384.0f - 1.0f; }

  const float* sine_;
  float phase_ = 0.0f;
  float raw_ = 0.0f;
  float output_ = 0.0f;
  CrtRandom random_;  // this instance's own, never seeded
};

}  // namespace vemo::effects::filter
