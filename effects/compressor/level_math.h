// log2 and 2^x for the compressor's per-sample gain, without library calls:
// polynomials fitted at Chebyshev nodes, about 4e-7 off log2 (a millionth
// of a decibel) and 3e-9 relative off 2^x before float rounding.
#pragma once

#include <bit>
#include <cstdint>

namespace vemo::effects::compressor {

// log2(x) for a positive finite x.
inline float fastLog2(float x) {
  const auto bits = std::bit_cast<uint32_t>(x);
  const auto exponent = static_cast<float>(static_cast<int32_t>(bits >> 23) - 127);
  // The mantissa as a number in [1, 2), taken about its middle.
  const float t = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u) - 1.5f;
  float p = 0.0144403525f;
  p = p * t - 0.025110141f;
  p = p * t + 0.0376104643f;
  p = p * t - 0.070594554f;
  p = p * t + 0.142508024f;
  p = p * t - 0.320631878f;
  p = p * t + 0.96179654f;
  p = p * t + 0.584962759f;
  return exponent + p;
}

// 2^y for y <= 0; anything below -126 (and NaN) gives 2^-126.
inline float fastExp2(float y) {
  y = y > -126.0f ? y : -126.0f;
  y = y < 0.0f ? y : 0.0f;
  auto whole = static_cast<int32_t>(y);  // toward 0
  whole -= static_cast<float>(whole) > y ? 1 : 0;
  const float t = y - static_cast<float>(whole) - 0.5f;
  float p = 0.000218657848f;
  p = p * t + 0.00189510673f;
  p = p * t + 0.0136019862f;
  p = p * t + 0.0784934804f;
  p = p * t + 0.339731587f;
  p = p * t + 0.98025818f;
  p = p * t + 1.41421356f;
  return p * std::bit_cast<float>(static_cast<uint32_t>(whole + 127) << 23);
}

}  // namespace vemo::effects::compressor
