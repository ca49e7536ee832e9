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

#include "dsp/stereo_lanes.h"

namespace vemo::effects::delay {

using dsp::allLanes;
using dsp::StereoLanes;

class StereoDelayLine {
 public:
  // A silent ring of frames frames (allocates: host thread). Keeps what it
  // holds when the size does not change.
  void resize(int32_t frames);
  int32_t size() const { return size_; }

  // A cursor for a run of samples: the ring and its write index in locals
  // (stores into the ring cannot alias them), handed back by finish.
  class Cursor {
   public:
    explicit Cursor(StereoDelayLine& line)
        : line_(line), frames_(line.frames_.data()), size_(line.size_), write_(line.write_) {}
    void finish() { line_.write_ = write_; }

    // The frame delay samples before the next write, delay = whole +
    // fraction with 0 <= fraction < 1 and delay at most size() - 1.
    StereoLanes read(int32_t whole, double fraction) const {
      // Between frame i and the next: i = write - whole - 1 at weight
      // 1 - fraction, or frame write - whole itself for a whole delay.
      const bool between = fraction > 0.0;
      int32_t i = write_ - whole - (between ? 1 : 0);
      const float f = between ? static_cast<float>(1.0 - fraction) : 0.0f;
      if (i < 0) i += size_;
      StereoLanes pair;  // left and right of frame i, then of frame i + 1
      std::memcpy(&pair, frames_ + 2 * i, sizeof pair);
      const StereoLanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
      const StereoLanes now = __builtin_shufflevector(pair, zero, 0, 1, 4, 5);
      const StereoLanes next = __builtin_shufflevector(pair, zero, 2, 3, 4, 5);
      return now + allLanes(f) * (next - now);
    }

    // Writes the left and right lanes of frame at the write index and moves
    // the index on.
    void write(StereoLanes frame) {
      float* const slot = frames_ + 2 * write_;
      std::memcpy(slot, &frame, 2 * sizeof(float));
      if (write_ == 0) std::memcpy(slot + 2 * size_, &frame, 2 * sizeof(float));
      if (++write_ == size_) write_ = 0;
    }

   private:
    StereoDelayLine& line_;
    float* const frames_;
    const int32_t size_;
    int32_t write_;
  };

  StereoLanes read(int32_t whole, double fraction) {
    Cursor cursor(*this);
    return cursor.read(whole, fraction);
  }

  void write(StereoLanes frame) {
    Cursor cursor(*this);
    cursor.write(frame);
    cursor.finish();
  }

 private:
  std::vector<float> frames_;  // (size_ + 1) stereo frames
  int32_t size_ = 0;
  int32_t write_ = 0;
};

}  // namespace vemo::effects::delay
