#include "effects/reverb/reverb_tank.h"

#include <algorithm>
#include <cmath>

namespace vemo::effects::reverb {

int32_t scaledLength(int32_t tuning, double rate) {
  const double scaled = std::round(static_cast<double>(tuning) * rate / kTuningRate);
  return static_cast<int32_t>(std::clamp(scaled, 1.0, 1.0e8));
}

void ReverbTank::setSampleRate(double rate) {
  int32_t combLengths[kChannelCount][kCombCount];
  int32_t allPassLengths[kChannelCount][kAllPassCount];
  bool same = !storage_.empty();
  size_t total = 0;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    for (int c = 0; c < kCombCount; ++c) {
      combLengths[channel][c] = combLength(c, channel, rate);
      same = same && combLengths[channel][c] == combs[channel].lines[c].length;
      total += static_cast<size_t>(combLengths[channel][c]);
    }
    for (int a = 0; a < kAllPassCount; ++a) {
      allPassLengths[channel][a] = allPassLength(a, channel, rate);
      same = same && allPassLengths[channel][a] == allPasses[channel].lines[a].length;
      total += static_cast<size_t>(allPassLengths[channel][a]);
    }
  }
  if (same) return;

  std::vector<float> storage(total, 0.0f);
  float* next = storage.data();
  shortest_ = INT32_MAX;
  const auto place = [&](RecirculatingLine& line, int32_t length) {
    line = {next, length, 0};
    next += length;
    shortest_ = std::min(shortest_, length);
  };
  for (int channel = 0; channel < kChannelCount; ++channel) {
    for (int c = 0; c < kCombCount; ++c) place(combs[channel].lines[c], combLengths[channel][c]);
    for (int a = 0; a < kAllPassCount; ++a) place(allPasses[channel].lines[a], allPassLengths[channel][a]);
    for (float& f : combs[channel].filters) f = 0.0f;
  }
  storage_.swap(storage);
}

}  // namespace vemo::effects::reverb
