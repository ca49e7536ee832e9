// How the sample readers turn stored values into signed 16-bit mono.
//
// A normalised value x becomes the integer part (towards zero) of
// clamp(x, -1, 1) * 32767.5, so full scale is +-32767. A stereo pair of 16-bit
// values a and b is mixed as the normalised value a / 65536 + b / 65536, which
// keeps identical channels at full scale. A stereo pair of floats is mixed as
// clamp(L + R, -1, 1) * 16383.5: identical full-scale float channels come out
// at half scale, because the sum is clamped before it is halved.
//
// The arithmetic is done in double, where every product above is exact enough
// for the integer part to be the true one. NaN becomes 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace vemo::drum {

constexpr int16_t integerPartOf(double scaled) noexcept {
  return static_cast<int16_t>(static_cast<int32_t>(scaled));
}

inline int16_t scaleClamped(double x, double fullScale) noexcept {
  if (std::isnan(x)) return 0;
  if (x < -1.0) x = -1.0;
  if (x > 1.0) x = 1.0;
  return integerPartOf(x * fullScale);
}

inline int16_t monoFromNormalised(double x) noexcept { return scaleClamped(x, 32767.5); }

inline int16_t monoFromStereo16(int32_t left, int32_t right) noexcept {
  return monoFromNormalised(left / 65536.0 + right / 65536.0);
}

inline int16_t monoFromStereoFloat(double left, double right) noexcept {
  return scaleClamped(left + right, 16383.5);
}

}  // namespace vemo::drum
