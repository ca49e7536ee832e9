// The delay's two lines as one ring of stereo frames (left and right side
// by side), read by linear interpolation at a position kept as a whole
// number of samples and a fraction in double precision, so that reading
// moves smoothly however long the line.
//
// A copy of frame 0 follows the last frame, so the two frames an
// interpolation reads are always adjacent in memory (the last frame
// interpolates toward frame 0).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/frame/vemo_effect.h"

namespace vemo::effects::delay {

class StereoDelayLine {
 public:
  // A silent ring of frames frames (allocates: host thread). Keeps what it
  // holds when the size does not change.
  void resize(int32_t frames);
  int32_t size() const { return size_; }

  // The frame delay samples before the next write, delay = whole + fraction
  // with 0 <= fraction < 1 and delay at most size() - 1.
  StereoLanes read(int32_t whole, double fraction) const {
    int32_t i = write_ - whole;
    float f = 0.0f;
    if (fraction > 0.0) {
      --i;
      f = static_cast<float>(1.0 - fraction);
    }
    if (i < 0) i += size_;
    StereoLanes pair;  // left and right of frame i, then of frame i + 1
    std::memcpy(&pair, frames_.data() + 2 * i, sizeof pair);
    const StereoLanes now = {pair[0], pair[1], 0.0f, 0.0f};
    const StereoLanes next = {pair[2], pair[3], 0.0f, 0.0f};
    return now + allLanes(f) * (next - now);
  }

  // Writes the left and right lanes of frame at the write index and moves
  // the index on.
  void write(StereoLanes frame) {
    float* const slot = frames_.data() + 2 * write_;
    slot[0] = frame[0];
    slot[1] = frame[1];
    if (write_ == 0) {
      slot[2 * size_] = frame[0];
      slot[2 * size_ + 1] = frame[1];
    }
    if (++write_ == size_) write_ = 0;
  }

 private:
  std::vector<float> frames_;  // (size_ + 1) stereo frames
  int32_t size_ = 0;
  int32_t write_ = 0;
};

}  // namespace vemo::effects::delay
