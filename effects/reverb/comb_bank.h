// One channel's eight damped feedback combs in parallel. Each comb reads y
// from its line, low-passes it into its filter state f <- d2·f + d1·y and
// writes input + feedback·f back; the channel's sum collects every y.
#pragma once

#include <cstdint>

#include "effects/reverb/recirculating_line.h"
#include "effects/reverb/reverb_tuning.h"

namespace vemo::effects::reverb {

struct CombBank {
  RecirculatingLine lines[kCombCount];
  float filters[kCombCount] = {};

  // Samples 0..count - 1 of a stretch no longer than the shortest line:
  // sum[k] = 0.00001 + y1 + ... + y8 (added in comb order). Comb by comb,
  // so each comb's line, index and state stay in registers.
  void run(const float* input, float* sum, int32_t count, float feedback, float d1, float d2) {
    for (int32_t k = 0; k < count; ++k) sum[k] = 0.00001f;
    for (int c = 0; c < kCombCount; ++c) {
      float* const data = lines[c].data;
      const int32_t length = lines[c].length;
      int32_t index = lines[c].index;
      float f = filters[c];
      for (int32_t k = 0; k < count; ++k) {
        const float y = heldReading(data[index]);
        f = d2 * f + d1 * y;
        data[index] = input[k] + feedback * f;
        if (++index == length) index = 0;
        sum[k] += y;
      }
      lines[c].index = index;
      filters[c] = f;
    }
  }
};

}  // namespace vemo::effects::reverb
