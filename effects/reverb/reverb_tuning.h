// The reverb's line lengths: eight combs and four all-passes per channel,
// tuned in samples at 44.1 kHz and scaled with the sample rate, so the room
// and its decay time are the same at every rate.
#pragma once

#include <cstdint>

namespace vemo::effects::reverb {

constexpr int kCombCount = 8;
constexpr int kAllPassCount = 4;
constexpr int kChannelCount = 2;
constexpr double kTuningRate = 44100.0;

// Left channel lengths at 44.1 kHz; every right line is kStereoSpread longer.
constexpr int32_t kCombTuning[kCombCount] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllPassTuning[kAllPassCount] = {556, 441, 341, 225};
constexpr int32_t kStereoSpread = 23;

// A tuning scaled by rate / 44100 and rounded to whole samples (at least
// one): exactly the tuning at 44.1 kHz.
int32_t scaledLength(int32_t tuning, double rate);

inline int32_t combLength(int comb, int channel, double rate) {
  return scaledLength(kCombTuning[comb] + channel * kStereoSpread, rate);
}

inline int32_t allPassLength(int allPass, int channel, double rate) {
  return scaledLength(kAllPassTuning[allPass] + channel * kStereoSpread, rate);
}

}  // namespace vemo::effects::reverb
