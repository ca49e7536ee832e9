/*
 * Decodes the 80-bit big-endian extended float of an AIFF sample rate into a double, keeping the
 * sign bit apart and adding the two 32-bit halves of the mantissa at their own powers of two.
 */
#include "drum/files/extended_float.h"

#include <cmath>
#include <limits>

#include "common/byte_order.h"

namespace vemo::drum {

double doubleFromExtended(std::span<const uint8_t, 10> bytes) noexcept {
  const bool negative = (bytes[0] & 0x80) != 0;
  const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
  const uint32_t mantissaHigh = byte_order::loadU32BE(bytes.subspan<2, 4>());
  const uint32_t mantissaLow = byte_order::loadU32BE(bytes.subspan<6, 4>());

  double magnitude = 0.0;
  if (exponent == 0x7FFF) {
    // The integer bit is not part of the fraction: without a fraction it is infinity.
    const bool fraction = (mantissaHigh & 0x7FFFFFFFu) != 0 || mantissaLow != 0;
    magnitude = fraction ? std::numeric_limits<double>::quiet_NaN()
                         : std::numeric_limits<double>::infinity();
  } else if (exponent != 0 || mantissaHigh != 0 || mantissaLow != 0) {
    const int unbiased = exponent - 16383;
    // Bit 31 of the high word weighs 2^unbiased. For 44100 the exponent is 16398 and the high word
    // is 44100 << 16, so 44100 × 65536 × 2^(15 − 31) = 44100. Exponents beyond a double's range
    // come out as infinity, or as 0 or a subnormal, through ldexp.
    magnitude = std::ldexp(static_cast<double>(mantissaHigh), unbiased - 31) +
                std::ldexp(static_cast<double>(mantissaLow), unbiased - 63);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace vemo::drum
