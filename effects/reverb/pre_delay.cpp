/*
 * Resizes the pre-delay ring for a sample rate, clearing it only when its power-of-two size
 * changes.
 */
#include "effects/reverb/pre_delay.h"

#include <bit>
#include <cmath>

namespace vemo::effects::reverb {

void PreDelay::setSampleRate(double rate) {
  const auto longest = static_cast<uint32_t>(std::ceil(kLongest * rate)) + 1;
  const size_t size = std::max<size_t>(32768, std::bit_ceil(longest));
  if (size == ring_.size()) return;
  ring_.assign(size, Frame{0.0f, 0.0f});
  // With a power-of-two size, indices wrap with this mask instead of a modulo.
  mask_ = static_cast<int32_t>(size - 1);
  write_ = 0;
}

}  // namespace vemo::effects::reverb
