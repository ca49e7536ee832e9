// Four floats as one vector, for the reverb's lines: four samples of one
// line, or one sample of four lines. Loads and stores need no alignment.
#pragma once

#include <cstring>

#include "dsp/stereo_lanes.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace vemo::effects::reverb {

using dsp::allLanes;
using dsp::StereoLanes;

using Lanes = StereoLanes;

inline Lanes loadLanes(const float* from) {
  Lanes v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

inline void storeLanes(float* to, Lanes v) { std::memcpy(to, &v, sizeof v); }

// Values read back from a line, held to -10..10 (a value that is not a
// number reads as 10): whatever reached a line, what comes out is bounded.
inline Lanes heldReading(Lanes y) {
#if defined(__SSE__) || defined(__x86_64__)
  // minps answers its second operand when either is NaN.
  return (Lanes)_mm_max_ps(_mm_min_ps((__m128)y, _mm_set1_ps(10.0f)), _mm_set1_ps(-10.0f));
#else
  const Lanes belowTop = y < 10.0f ? y : allLanes(10.0f);  // false for NaN: 10
  return belowTop > -10.0f ? belowTop : allLanes(-10.0f);
#endif
}

inline float heldReading(float y) {
  const float belowTop = y < 10.0f ? y : 10.0f;
  return belowTop > -10.0f ? belowTop : -10.0f;
}

// Rows to columns: r[i][j] becomes r[j][i].
inline void transpose(Lanes& r0, Lanes& r1, Lanes& r2, Lanes& r3) {
  const Lanes t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
  const Lanes t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  const Lanes t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
  const Lanes t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

}  // namespace vemo::effects::reverb
