// The reverb's tank: per channel eight damped feedback combs in parallel
// and four all-pass diffusers in series, sized for the sample rate on the
// host's thread.
//
// A comb reads y from its line, low-passes it into its state f <- d2·f + d1·y
// and writes input + feedback·f, which comes back length samples later; the
// channel's sum collects every y. An all-pass reads z, writes v + 0.5·z and
// passes z - v on. Everything read back from a line is held to -10..10.
//
// Every line is a ring of a power of two floats indexed by one running time,
// written at the time and read length samples behind it, followed by a copy
// of its first four floats; so four consecutive samples of a line are one
// unaligned load wherever they lie, and the combs of a channel run four
// samples at a time, four combs side by side in the lanes of a vector.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "effects/reverb/lane_block.h"
#include "effects/reverb/reverb_tuning.h"

namespace vemo::effects::reverb {

class ReverbTank {
 public:
  // The longest stretch runCombs and runAllPasses take at once.
  static constexpr int32_t kLongestStretch = 16;
  // Below this rate the lines keep the lengths they have at it.
  static constexpr double kLowestLineRate = 8000.0;

  // Lines for 44.1 kHz, silent.
  ReverbTank() { setSampleRate(kTuningRate); }

  // Gives every line its length for the rate (allocates: host thread, not
  // while the render runs). The lines keep what they hold when no length
  // changes; otherwise they start silent at their new lengths.
  void setSampleRate(double rate);

  // One channel's combs over count samples (at most kLongestStretch) from
  // the current time: sum[k] = 0.00001 + y1 + ... + y8, in comb order.
  void runCombs(int channel, const float* input, float* sum, int32_t count, float feedback,
                float d1, float d2);
  // One channel's all-passes over count samples from the current time, in place.
  void runAllPasses(int channel, float* v, int32_t count);
  // Moves the time on once both channels ran count samples.
  void advance(int32_t count) { time_ += static_cast<uint32_t>(count); }

  int32_t combLength(int channel, int comb) const { return combs_[channel][comb].length; }
  int32_t allPassLength(int channel, int allPass) const {
    return allPasses_[channel][allPass].length;
  }
  float combState(int channel, int comb) const { return combStates_[channel][comb]; }
  // Everything the lines hold (for tests).
  std::span<const float> storage() const { return storage_; }

 private:
  struct Line {
    float* data = nullptr;
    int32_t length = 0;
  };

  // Writes four samples at ring position p (one store unless they wrap).
  static void write4(float* data, uint32_t p, uint32_t mask, Lanes w) {
    const uint32_t size = mask + 1;
    if (p + 4 <= size) [[likely]] {
      storeLanes(data + p, w);
      if (p < 4) storeLanes(data + size + p, w);
    } else {
      for (uint32_t k = 0; k < 4; ++k) write1(data, (p + k) & mask, mask, w[k]);
    }
  }

  static void write1(float* data, uint32_t p, uint32_t mask, float w) {
    data[p] = w;
    if (p < 4) data[mask + 1 + p] = w;
  }

  uint32_t time_ = 0;
  uint32_t combMask_ = 0;
  uint32_t allPassMask_ = 0;
  Line combs_[kChannelCount][kCombCount];
  alignas(16) float combStates_[kChannelCount][kCombCount] = {};
  Line allPasses_[kChannelCount][kAllPassCount];
  std::vector<float> storage_;
};

}  // namespace vemo::effects::reverb
