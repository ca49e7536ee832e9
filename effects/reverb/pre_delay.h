// The reverb's pre-delay: one ring of stereo frames with a shared write
// index. A frame is written, then the frame delay samples older is read (the
// one just written for a delay of 0).
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/stereo_lanes.h"

namespace vemo::effects::reverb {

using dsp::allLanes;
using dsp::StereoLanes;

class PreDelay {
 public:
  // The longest pre-delay, in seconds.
  static constexpr double kLongest = 0.15;

  PreDelay() { setSampleRate(44100.0); }

  // A ring of a power of two frames, at least 32768 and holding the longest
  // pre-delay at the rate (allocates: host thread). A ring that keeps its
  // size keeps what it holds.
  void setSampleRate(double rate);

  // Writes frame and returns the frame delay samples older (delay is below
  // the ring size).
  StereoLanes step(StereoLanes frame, int32_t delay) {
    Frame* const ring = ring_.data();
    ring[write_] = {frame[0], frame[1]};
    const Frame delayed = ring[(write_ - delay) & mask_];
    write_ = (write_ + 1) & mask_;
    return StereoLanes{delayed.left, delayed.right, 0.0f, 0.0f};
  }

  // The longest delay the ring allows.
  int32_t longestDelay() const { return mask_; }

 private:
  struct Frame {
    float left;
    float right;
  };
  std::vector<Frame> ring_;
  int32_t mask_ = 0;
  int32_t write_ = 0;
};

}  // namespace vemo::effects::reverb
