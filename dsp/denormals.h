// Keeping filters and lines out of denormal arithmetic: flush-to-zero for the
// duration of a render call, and the suite's two value rules (a filter input
// of exactly 0 becomes 0.00001; a filter output of magnitude below 1e-10
// becomes 0).
#pragma once

#include <cmath>

#include "dsp/stereo_lanes.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VEMO_HAS_MXCSR 1
#endif

namespace vemo::dsp {

// Flush-to-zero and denormals-are-zero while it lives (one render call).
class ScopedFlushDenormals {
 public:
#ifdef VEMO_HAS_MXCSR
  ScopedFlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }  // FTZ | DAZ
  ~ScopedFlushDenormals() { _mm_setcsr(saved_); }

 private:
  unsigned saved_;
#else
  ScopedFlushDenormals() = default;
#endif
 public:
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};

inline constexpr float kTinyOutput = 1e-10f;
inline constexpr float kNonZeroInput = 0.00001f;

// An input of exactly 0 as 0.00001.
inline float nonZeroInput(float x) { return x == 0.0f ? kNonZeroInput : x; }

// An output of magnitude below 1e-10 as 0.
inline float zeroBelowTiny(float y) { return std::fabs(y) < kTinyOutput ? 0.0f : y; }

// Lane by lane: an output of magnitude 1e-10 or less as 0 (a mask, not a
// branch).
inline StereoLanes zeroAtOrBelowTiny(StereoLanes y) {
  return (StereoLanes)((LaneMask)y & (laneMagnitude(y) > kTinyOutput));
}

}  // namespace vemo::dsp
