// The C runtime's linear congruential generator, reproduced exactly so that
// random patterns and random steps come out as the original runtime made them:
// state = state * 214013 + 2531011 (mod 2^32), result = bits 16..30 of the state.
// Each owner holds its own generator; a fresh one starts from the runtime's
// unseeded state 1 and yields 41, 18467, 6334, ...
#pragma once

#include <cstdint>

namespace vemo {

struct CrtRandom {
  static constexpr int kMax = 32767;

  uint32_t state = 1;

  // The next value in 0..kMax.
  constexpr int next() noexcept {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
  }
};

}  // namespace vemo
