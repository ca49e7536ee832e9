/*
 * Sizes the delay ring, clearing it and resetting the write index only when the size changes.
 */
#include "effects/delay/stereo_delay_line.h"

namespace vemo::effects::delay {

void StereoDelayLine::resize(int32_t frames) {
  if (frames == size_ || frames < 1) return;
  // Adds one extra stereo frame to hold the copy of frame 0.
  frames_.assign(2 * (static_cast<size_t>(frames) + 1), 0.0f);
  size_ = frames;
  write_ = 0;
}

}  // namespace vemo::effects::delay
