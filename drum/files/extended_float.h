// The 80-bit IEEE 754 extended-precision number that AIFF files use for their
// sample rate: a sign bit, a 15-bit exponent biased by 16383 and a 64-bit
// mantissa whose top bit is the explicit integer bit, big-endian.
#pragma once

#include <cstdint>
#include <span>

namespace vemo::drum {

// The value as a double: 0 for a zero exponent with a zero mantissa, infinity
// or NaN for the all-ones exponent (never a valid rate; callers refuse it),
// otherwise mantissa * 2^(exponent - 16383 - 63) with the sign applied.
double doubleFromExtended(std::span<const uint8_t, 10> bytes) noexcept;

}  // namespace vemo::drum
