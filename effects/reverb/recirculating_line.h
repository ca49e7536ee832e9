// A ring that is read and then written at the same index, one step per
// sample: what is written comes back length samples later. The comb and
// all-pass lines of the reverb are such rings inside one shared buffer.
#pragma once

#include <cstdint>

namespace vemo::effects::reverb {

struct RecirculatingLine {
  float* data = nullptr;
  int32_t length = 0;
  int32_t index = 0;
};

// A value read back from a line, held to -10..10 (a value that is not a
// number reads as 10): whatever reached a line, what comes out is bounded.
inline float heldReading(float y) {
  const float belowTop = y < 10.0f ? y : 10.0f;  // false for NaN: 10
  return belowTop > -10.0f ? belowTop : -10.0f;
}

}  // namespace vemo::effects::reverb
