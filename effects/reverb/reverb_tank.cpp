/*
 * Sizes the tank's delay rings for a sample rate and runs one channel's combs or all-passes over a
 * stretch of samples. setSampleRate works out every line's length, keeps the current storage when
 * no length changes, and otherwise carves one zeroed vector into rings of a power-of-two size,
 * each followed by its tail. runCombs and runAllPasses write at time_ and read a line's length
 * behind it, masking positions into the ring. Neither moves time_, so both channels run at the
 * same time until advance is called.
 */
#include "effects/reverb/reverb_tank.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vemo::effects::reverb {

namespace {

// A ring's floats beyond its size: the copy of its first four floats, and
// room for a four-float store there that starts at position 1, 2 or 3.
constexpr size_t kRingTail = 8;

}  // namespace

// At 48 kHz, comb tuning 1116 gives 1116·48000/44100 = 1214.7, rounded to 1215; the clamp keeps a
// zero or tiny rate at one sample.
int32_t scaledLength(int32_t tuning, double rate) {
  const double scaled = std::round(static_cast<double>(tuning) * rate / kTuningRate);
  return static_cast<int32_t>(std::clamp(scaled, 1.0, 1.0e8));
}

void ReverbTank::setSampleRate(double rate) {
  // Below 8000 Hz the lines keep their 8000 Hz lengths instead of shrinking further.
  rate = std::max(rate, kLowestLineRate);
  int32_t combLengths[kChannelCount][kCombCount];
  int32_t allPassLengths[kChannelCount][kAllPassCount];
  bool same = !storage_.empty();
  int32_t longestComb = 0;
  int32_t longestAllPass = 0;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    for (int c = 0; c < kCombCount; ++c) {
      combLengths[channel][c] = reverb::combLength(c, channel, rate);
      same = same && combLengths[channel][c] == combs_[channel][c].length;
      longestComb = std::max(longestComb, combLengths[channel][c]);
    }
    for (int a = 0; a < kAllPassCount; ++a) {
      allPassLengths[channel][a] = reverb::allPassLength(a, channel, rate);
      same = same && allPassLengths[channel][a] == allPasses_[channel][a].length;
      longestAllPass = std::max(longestAllPass, allPassLengths[channel][a]);
    }
  }
  // With equal lengths the rings, states and time stay as they are, so the sound carries on.
  if (same) return;

  // A ring holds its line and the four samples written ahead of a read.
  const auto ringSize = [](int32_t longest) {
    // At 44.1 kHz the longest comb is 1617 + 23 = 1640 samples, and 1644 rounds up to a 2048-float
    // ring; the longest all-pass, 579, gives 1024.
    return std::bit_ceil(static_cast<uint32_t>(longest) + 4);
  };
  const uint32_t combRing = ringSize(longestComb);
  const uint32_t allPassRing = ringSize(longestAllPass);
  // All rings of one kind share one size, so a single mask serves them all.
  std::vector<float> storage(kChannelCount * (kCombCount * (combRing + kRingTail) +
                                              kAllPassCount * (allPassRing + kRingTail)),
                             0.0f);
  float* next = storage.data();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    for (int c = 0; c < kCombCount; ++c) {
      // The comb states are cleared along with the new silent rings, so no old low-pass value
      // feeds into them.
      combs_[channel][c] = {next, combLengths[channel][c]};
      next += combRing + kRingTail;
      combStates_[channel][c] = 0.0f;
    }
    for (int a = 0; a < kAllPassCount; ++a) {
      allPasses_[channel][a] = {next, allPassLengths[channel][a]};
      next += allPassRing + kRingTail;
    }
  }
  combMask_ = combRing - 1;
  allPassMask_ = allPassRing - 1;
  // The swap comes last; the old storage is released only when the local vector goes out of scope.
  time_ = 0;
  storage_.swap(storage);
}

void ReverbTank::runCombs(int channel, const float* input, float* sum, int32_t count,
                          float feedback, float d1, float d2) {
  const Line* const lines = combs_[channel];
  float* const states = combStates_[channel];
  const uint32_t mask = combMask_;
  const uint32_t time = time_;  // locals: the line stores may not alias them
  float* data[kCombCount];
  uint32_t lengths[kCombCount];
  for (int c = 0; c < kCombCount; ++c) {
    data[c] = lines[c].data;
    lengths[c] = static_cast<uint32_t>(lines[c].length);
  }
  const Lanes fb = allLanes(feedback);
  const Lanes w1 = allLanes(d1);
  const Lanes w2 = allLanes(d2);
  int32_t k0 = 0;
  // Four samples at a time: the four rows of four combs are read, summed in
  // comb order and turned into columns (one sample of four combs), the
  // states run through the columns, and the written columns go back as rows.
  for (; k0 + 4 <= count; k0 += 4) {
    // When t is smaller than a length, t - length wraps in uint32, and because the ring size is a
    // power of two, the mask still gives the right position.
    const uint32_t t = time + static_cast<uint32_t>(k0);
    Lanes s = allLanes(0.00001f);
    for (int g = 0; g < kCombCount; g += 4) {
      float* const* const four = data + g;
      const uint32_t* const length = lengths + g;
      // Each load takes four consecutive samples of one comb; the tail copy of the ring's first
      // four floats lets a load near the end read on without wrapping.
      Lanes r0 = heldReading(loadLanes(four[0] + ((t - length[0]) & mask)));
      Lanes r1 = heldReading(loadLanes(four[1] + ((t - length[1]) & mask)));
      Lanes r2 = heldReading(loadLanes(four[2] + ((t - length[2]) & mask)));
      Lanes r3 = heldReading(loadLanes(four[3] + ((t - length[3]) & mask)));
      s += r0;
      s += r1;
      s += r2;
      s += r3;
      // After the transpose, r0 holds sample k0 of these four combs, r1 sample k0 + 1, and so on,
      // so the filter steps below run in sample order.
      transpose(r0, r1, r2, r3);
      Lanes f = loadLanes(states + g);
      f = w2 * f + w1 * r0;
      r0 = allLanes(input[k0]) + fb * f;
      f = w2 * f + w1 * r1;
      r1 = allLanes(input[k0 + 1]) + fb * f;
      f = w2 * f + w1 * r2;
      r2 = allLanes(input[k0 + 2]) + fb * f;
      f = w2 * f + w1 * r3;
      r3 = allLanes(input[k0 + 3]) + fb * f;
      storeLanes(states + g, f);
      // Transposed back, each row again holds four consecutive samples of one comb, ready for a
      // single write4.
      transpose(r0, r1, r2, r3);
      const uint32_t p = t & mask;
      write4(four[0], p, mask, r0);
      write4(four[1], p, mask, r1);
      write4(four[2], p, mask, r2);
      write4(four[3], p, mask, r3);
    }
    storeLanes(sum + k0, s);
  }
  // When count is not a multiple of four, the leftover samples go one at a time through the same
  // arithmetic.
  for (; k0 < count; ++k0) {
    const uint32_t t = time + static_cast<uint32_t>(k0);
    float s = 0.00001f;
    for (int c = 0; c < kCombCount; ++c) {
      const float y = heldReading(data[c][(t - lengths[c]) & mask]);
      states[c] = d2 * states[c] + d1 * y;
      write1(data[c], t & mask, mask, input[k0] + feedback * states[c]);
      s += y;
    }
    sum[k0] = s;
  }
}

// Each all-pass runs over the whole stretch before the next one reads v, so the four stages are in
// series.
void ReverbTank::runAllPasses(int channel, float* v, int32_t count) {
  const uint32_t mask = allPassMask_;
  const uint32_t time = time_;  // locals: the line stores may not alias them
  const Lanes half = allLanes(0.5f);
  for (const Line& line : allPasses_[channel]) {
    float* const data = line.data;
    const auto length = static_cast<uint32_t>(line.length);
    int32_t k0 = 0;
    for (; k0 + 4 <= count; k0 += 4) {
      const uint32_t t = time + static_cast<uint32_t>(k0);
      const Lanes z = heldReading(loadLanes(data + ((t - length) & mask)));
      const Lanes in = loadLanes(v + k0);
      write4(data, t & mask, mask, in + half * z);
      storeLanes(v + k0, z - in);
    }
    for (; k0 < count; ++k0) {
      const uint32_t t = time + static_cast<uint32_t>(k0);
      const float z = heldReading(data[(t - length) & mask]);
      write1(data, t & mask, mask, v[k0] + 0.5f * z);
      // The line is written from the old v[k0] before the output overwrites it.
      v[k0] = z - v[k0];
    }
  }
}

}  // namespace vemo::effects::reverb
