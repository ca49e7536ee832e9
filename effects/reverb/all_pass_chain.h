// One channel's four all-pass diffusers in series: each reads z from its
// line, writes v + 0.5·z back and passes z - v on.
#pragma once

#include <cstdint>

#include "effects/reverb/recirculating_line.h"
#include "effects/reverb/reverb_tuning.h"

namespace vemo::effects::reverb {

struct AllPassChain {
  RecirculatingLine lines[kAllPassCount];

  // Samples 0..count - 1 of a stretch no longer than the shortest line,
  // in place, all-pass by all-pass.
  void run(float* v, int32_t count) {
    for (int a = 0; a < kAllPassCount; ++a) {
      float* const data = lines[a].data;
      const int32_t length = lines[a].length;
      int32_t index = lines[a].index;
      for (int32_t k = 0; k < count; ++k) {
        const float z = heldReading(data[index]);
        data[index] = v[k] + 0.5f * z;
        if (++index == length) index = 0;
        v[k] = z - v[k];
      }
      lines[a].index = index;
    }
  }
};

}  // namespace vemo::effects::reverb
