// White noise from a fixed-seed integer generator (xorshift64*), so every
// run and every machine draws the same values.
#pragma once

#include <cstdint>

namespace kitgen {

class NoiseSource {
 public:
  explicit NoiseSource(std::uint64_t seed) noexcept
      : state_(seed == 0 ? 0x9E3779B97F4A7C15ull : seed) {}

  // Uniform in [-1, 1).
  double next() noexcept {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t bits = state_ * 0x2545F4914F6CDD1Dull;
    // The top 53 bits are exact in a double.
    return static_cast<double>(bits >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }

 private:
  std::uint64_t state_;
};

}  // namespace kitgen
