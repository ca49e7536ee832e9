// Audio as the WAV reader delivers it and the WAV writer takes it: one float
// vector per channel (full scale is -1 to 1) and the sample rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavio {

struct WavAudio {
  std::uint32_t sampleRate = 0;
  // Every channel holds the same number of frames.
  std::vector<std::vector<float>> channels;

  std::size_t frameCount() const noexcept { return channels.empty() ? 0 : channels.front().size(); }
};

}  // namespace wavio
