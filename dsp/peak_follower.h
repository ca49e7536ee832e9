// An output peak follower shared with an editor's meter: it rises at once to
// |sample| and otherwise decays by 0.9999 per sample while above 0.00001.
// The render writes it, the editor reads it and decays it further.
#pragma once

#include <atomic>
#include <cmath>

#include "dsp/stereo_lanes.h"

namespace vemo::dsp {

class PeakFollower {
 public:
  static constexpr float kDecay = 0.9999f;
  static constexpr float kFloor = 0.00001f;

  float value() const { return peak_.load(std::memory_order_relaxed); }
  void set(float value) { peak_.store(value, std::memory_order_relaxed); }

  // The law, per sample and lane by lane. A render keeps several peaks in
  // the lanes of one vector for a block and stores them once.
  static StereoLanes follow(StereoLanes peaks, StereoLanes samples) {
    const StereoLanes magnitude = laneMagnitude(samples);
    const StereoLanes decayed = peaks > kFloor ? peaks * kDecay : peaks;
    return magnitude > peaks ? magnitude : decayed;
  }

  // The same for one value.
  static float follow(float peak, float sample) {
    const float magnitude = std::fabs(sample);
    if (magnitude > peak) return magnitude;
    return peak > kFloor ? peak * kDecay : peak;
  }

 private:
  std::atomic<float> peak_{0.0f};
};

}  // namespace vemo::dsp
