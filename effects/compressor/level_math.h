// log2 and 2^x for the compressor's per-sample gain, without library calls:
// polynomials fitted at Chebyshev nodes, about 2.5e-6 off log2 (1.5e-5 dB)
// and 1.2e-7 relative off 2^x before float rounding, evaluated by Estrin's
// scheme so that their latency does not hold up the next samples.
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
  // Estrin's scheme: the terms in parallel, not one long chain.
  const float t2 = t * t;
  const float low = (0.584962501f + 0.961820821f * t) + t2 * (-0.320613035f + 0.141724736f * t);
  const float high = (-0.07079686f + 0.0439074798f * t) + t2 * -0.0245685347f;
  const float p = low + (t2 * t2) * high;
  return exponent + p;
}

// 2^y for y <= 0; anything below -126 (and NaN) gives 2^-126.
inline float fastExp2(float y) {
  y = y > -126.0f ? y : -126.0f;
  y = y < 0.0f ? y : 0.0f;
  auto whole = static_cast<int32_t>(y);  // toward 0
  whole -= static_cast<float>(whole) > y ? 1 : 0;
  const float t = y - static_cast<float>(whole) - 0.5f;
  const float t2 = t * t;
  const float p = (1.41421367f + 0.980258154f * t) + t2 * (0.339723902f + 0.0784939031f * t) +
                  (t2 * t2) * (0.0136839756f + 0.00189375406f * t);
  return p * std::bit_cast<float>(static_cast<uint32_t>(whole + 127) << 23);
}

}  // namespace vemo::effects::compressor
