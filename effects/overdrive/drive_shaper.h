// The overdrive's square-root soft clipper: the input is multiplied by the
// drive D = 1000^v, bent to sqrt beyond +/-1 (linear within), then divided
// by sqrt(D), so full scale stays at full scale while quiet signals rise by
// up to sqrt(D).
#pragma once

#include <cmath>
#include <cstdint>

#include "effects/frame/vemo_effect.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace vemo::effects::overdrive {

class DriveShaper {
 public:
  // Drive for the OverDrive knob value (pow and sqrt: call on change only).
  void setDrive(float driveValue) {
    const float drive = std::pow(1000.0f, driveValue);
    // Multiplying by 1 / sqrt(D) differs from dividing by sqrt(D) by at most
    // one rounding and keeps the division out of the per-sample path.
    drive_ = allLanes(drive);
    inverseNorm_ = allLanes(1.0f / std::sqrt(drive));
  }

  // Lane by lane (both channels, or four samples of one). The square root is taken in every lane
  // and kept where the magnitude is beyond the knee: a select, not a branch that audio would
  // mispredict. (Square roots are correctly rounded, so the lane values equal std::sqrt's.)
  StereoLanes shape(StereoLanes input) const {
    const StereoLanes x = drive_ * input;
    const StereoLanes magnitude = (StereoLanes)((LaneMask)x & 0x7fffffff);
    const StereoLanes bent = magnitude > 1.0f ? squareRoot(magnitude) : magnitude;
    const StereoLanes signedBent =
        (StereoLanes)(((LaneMask)x & kSign) | (LaneMask)bent);  // copysign
    return signedBent * inverseNorm_;
  }

  float shape(float input) const { return shape(StereoLanes{input, 0.0f, 0.0f, 0.0f})[0]; }

  // count samples of one channel from in to out, four per vector. Reads
  // nothing beyond count.
  void shape(const float* in, int32_t count, float* out) const {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
      StereoLanes four;
      __builtin_memcpy(&four, in + i, sizeof four);
      four = shape(four);
      __builtin_memcpy(out + i, &four, sizeof four);
    }
    for (; i < count; ++i) out[i] = shape(in[i]);
  }

 private:
  using LaneMask = int32_t __attribute__((vector_size(16)));
  static constexpr int32_t kSign = INT32_MIN;

  static StereoLanes squareRoot(StereoLanes v) {
#if defined(__SSE__) || defined(__x86_64__)
    return (StereoLanes)_mm_sqrt_ps((__m128)v);
#else
    return StereoLanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
  }

  StereoLanes drive_ = allLanes(1.0f);
  StereoLanes inverseNorm_ = allLanes(1.0f);
};

}  // namespace vemo::effects::overdrive
