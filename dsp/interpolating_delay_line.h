// A delay line read between its samples with four-point cubic interpolation
// (the Catmull-Rom form of the cubic Hermite through the taps at -1, 0, 1
// and 2), on a ring whose length is a power of two.
//
// Threads: reserve() and clear() allocate or sweep the whole ring and belong
// to the host's threads (setSampleRate, construction), while the audio
// thread is not rendering. Everything on DelayRing runs on the audio thread
// and neither allocates nor blocks.
//
// Reading by delay: read(d) answers the signal d samples before the sample
// the next write() stores, so read(1) is the newest sample. The delay is
// held to [kMinDelay, maxDelay()] (a NaN or infinite delay included), which
// keeps every tap of the interpolation on samples the line really holds: it
// never mixes the newest samples with the oldest across the write position.
//
// Reading by position: readAt(index, fraction) interpolates between ring
// positions index and index + 1 (indexes taken modulo the length, so any
// unsigned value is safe). Callers that move their own read position (a
// long line whose position needs more than a float's precision) keep it as
// an integer index plus a fraction and use this; they keep the position
// kTapsBefore + kTapsAfter samples clear of writeIndex themselves.
//
// Stereo: StereoDelayRings reads two lines at two delays at once, in the
// lanes of one vector (left in lane 0, right in lane 1), for render loops.
//
// The ring carries kTapsAfter + 1 guard samples past its end, copies of its
// first samples, so the four taps of any read are one contiguous load.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "dsp/stereo_lanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vemo::dsp {

// The four taps of a read (samples at -1, 0, 1 and 2 around its position)
// or a stereo sample, in the lanes of one vector.
using Lanes = StereoLanes;
// Two delays, left and right.
using DelayPair = double __attribute__((vector_size(16)));

// The weights of the four taps at fraction f of the way from tap 0 to tap 1:
// the cubic Hermite through the taps with Catmull-Rom slopes. They sum to 1,
// so straight lines come out exactly.
inline Lanes catmullRomWeights(float f) {
  constexpr Lanes kCubic = {-0.5f, 1.5f, -1.5f, 0.5f};
  constexpr Lanes kSquare = {1.0f, -2.5f, 2.0f, -0.5f};
  constexpr Lanes kLinear = {-0.5f, 0.0f, 0.5f, 0.0f};
  constexpr Lanes kConstant = {0.0f, 1.0f, 0.0f, 0.0f};
  const Lanes x = {f, f, f, f};
  return ((kCubic * x + kSquare) * x + kLinear) * x + kConstant;
}

// Where a line's samples live and where the next one goes, without owning
// them: small and trivially copyable, so a render loop can keep a copy in
// registers and hand the write index back at the end of its run.
struct DelayRing {
  static constexpr int kTapsBefore = 1;               // taps a read needs before its position
  static constexpr int kTapsAfter = 2;                // and after it
  static constexpr uint32_t kGuard = kTapsAfter + 1;  // samples past the end
  // The shortest delay whose taps all lie on written samples.
  static constexpr double kMinDelay = kTapsAfter;

  float* samples = nullptr;  // length + kGuard floats
  uint32_t mask = 0;         // length - 1
  uint32_t writeIndex = 0;   // where the next write goes

  uint32_t length() const { return mask + 1; }
  // The longest delay whose taps all lie on samples the line still holds.
  double maxDelay() const { return static_cast<double>(mask + 1 - kTapsBefore); }

  // d held to [kMinDelay, maxDelay()]; NaN becomes kMinDelay.
  double heldDelay(double d) const {
    const double longest = maxDelay();
    return d >= kMinDelay ? (d <= longest ? d : longest) : kMinDelay;
  }

  // The ring position of a delay (never negative: counted from one whole
  // ring ahead of the write index), split into tap 0 and the fraction.
  std::pair<uint32_t, float> position(double heldDelay) const {
    const double at = static_cast<double>(writeIndex + mask + 1) - heldDelay;
    const auto index = static_cast<uint32_t>(at);
    return {index, static_cast<float>(at - static_cast<double>(index))};
  }

  // The four taps around ring position index.
  Lanes taps(uint32_t index) const {
    Lanes t;
    std::memcpy(&t, samples + ((index - kTapsBefore) & mask), sizeof t);
    return t;
  }

  float read(double delay) const {
    const auto [index, fraction] = position(heldDelay(delay));
    return interpolate(taps(index), fraction);
  }

  float readAt(uint32_t index, double fraction) const {
    const float f =
        fraction >= 0.0 ? (fraction <= 1.0 ? static_cast<float>(fraction) : 1.0f) : 0.0f;
    return interpolate(taps(index), f);
  }

  void write(float x) {
    samples[writeIndex] = x;
    if (writeIndex < kGuard) samples[writeIndex + mask + 1] = x;
    writeIndex = (writeIndex + 1) & mask;
  }

  static float interpolate(Lanes taps, float fraction) {
    const Lanes weighted = taps * catmullRomWeights(fraction);
    return (weighted[0] + weighted[2]) + (weighted[1] + weighted[3]);
  }
};

// Two lines read and written together: left and right of a stereo signal,
// each at its own delay. Build one for a run of samples (it keeps the
// longest delays of the two rings at hand) and hand the write indexes back.
struct StereoDelayRings {
  DelayRing left;
  DelayRing right;
  DelayPair longest = {left.maxDelay(), right.maxDelay()};

  // {left read at delays[0], right read at delays[1], 0, 0}: the same reads
  // as DelayRing::read (held delays, taps, weights and sums in the same
  // order), both channels in the lanes of the same vectors.
  Lanes read(DelayPair delays) const {
    const DelayPair held = hold(delays);
    const DelayPair origin = {static_cast<double>(left.writeIndex + left.mask + 1),
                              static_cast<double>(right.writeIndex + right.mask + 1)};
    const DelayPair at = origin - held;
#if defined(__SSE2__)
    const __m128i whole = _mm_cvttpd_epi32(static_cast<__m128d>(at));
    const __m128 fractions = _mm_cvtpd_ps(static_cast<__m128d>(at) - _mm_cvtepi32_pd(whole));
    const auto indexL = static_cast<uint32_t>(_mm_cvtsi128_si32(whole));
    const auto indexR = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1)));
    const float fractionL = fractions[0];
    const float fractionR = fractions[1];
#else
    const auto indexL = static_cast<uint32_t>(at[0]);
    const auto indexR = static_cast<uint32_t>(at[1]);
    const auto fractionL = static_cast<float>(at[0] - static_cast<double>(indexL));
    const auto fractionR = static_cast<float>(at[1] - static_cast<double>(indexR));
#endif
    const Lanes l = left.taps(indexL) * catmullRomWeights(fractionL);
    const Lanes r = right.taps(indexR) * catmullRomWeights(fractionR);
    const Lanes low = __builtin_shufflevector(l, r, 0, 4, 1, 5);   // {l0, r0, l1, r1}
    const Lanes high = __builtin_shufflevector(l, r, 2, 6, 3, 7);  // {l2, r2, l3, r3}
    const Lanes sums = low + high;
    const Lanes zero = {};
    return __builtin_shufflevector(sums, zero, 0, 1, 4, 5) +
           __builtin_shufflevector(sums, zero, 2, 3, 4, 5);
  }

  // Writes lanes 0 and 1 of x.
  void write(Lanes x) {
    left.write(x[0]);
    right.write(x[1]);
  }

 private:
  // Each delay held to [kMinDelay, its ring's maxDelay()]; NaN becomes
  // kMinDelay.
  DelayPair hold(DelayPair d) const {
#if defined(__SSE2__)
    // maxpd answers its second operand when either is NaN.
    const __m128d atLeast = _mm_max_pd(static_cast<__m128d>(d), _mm_set1_pd(DelayRing::kMinDelay));
    return static_cast<DelayPair>(_mm_min_pd(atLeast, static_cast<__m128d>(longest)));
#else
    return {left.heldDelay(d[0]), right.heldDelay(d[1])};
#endif
  }
};

// A delay line that owns its ring. A fresh line is a short silent ring, so
// it can be read and written before reserve().
class InterpolatingDelayLine {
 public:
  // The longest ring reserve() makes (2^28 samples, 1 GiB).
  static constexpr uint32_t kMaxLength = 1u << 28;

  InterpolatingDelayLine() { ring_ = DelayRing{fallback_, kFallbackLength - 1, 0}; }
  InterpolatingDelayLine(const InterpolatingDelayLine&) = delete;
  InterpolatingDelayLine& operator=(const InterpolatingDelayLine&) = delete;

  // The ring length for delays up to longestDelay samples: the next power of
  // two holding the delay and the interpolation's taps.
  static uint32_t lengthFor(double longestDelay) {
    const double needed = std::ceil(longestDelay >= 0.0 ? longestDelay : 0.0) +
                          DelayRing::kTapsBefore + DelayRing::kTapsAfter + 1;
    uint32_t length = kFallbackLength;
    while (length < needed && length < kMaxLength) length <<= 1;
    return length;
  }

  // Host thread: makes room for delays up to longestDelay samples. A ring of
  // the same length keeps its samples; a new ring starts silent. Returns
  // false, leaving the line as it was, when the delay is not a finite number
  // the largest ring can hold or the memory cannot be had.
  bool reserve(double longestDelay) {
    if (!(longestDelay >= 0.0) || !(longestDelay < kMaxLength - DelayRing::kTapsAfter - 2))
      return false;
    const uint32_t length = lengthFor(longestDelay);
    if (length == ring_.length()) return true;
    std::unique_ptr<float[]> storage(new (std::nothrow) float[length + DelayRing::kGuard]());
    if (!storage) return false;
    storage_ = std::move(storage);
    ring_ = DelayRing{storage_.get(), length - 1, 0};
    return true;
  }

  // Host thread: silence in every sample.
  void clear() {
    std::memset(ring_.samples, 0, sizeof(float) * (ring_.length() + DelayRing::kGuard));
  }

  uint32_t length() const { return ring_.length(); }
  double maxDelay() const { return ring_.maxDelay(); }
  DelayRing& ring() { return ring_; }
  const DelayRing& ring() const { return ring_; }

  float read(double delay) const { return ring_.read(delay); }
  float readAt(uint32_t index, double fraction) const { return ring_.readAt(index, fraction); }
  void write(float x) { ring_.write(x); }
  uint32_t writeIndex() const { return ring_.writeIndex; }

 private:
  static constexpr uint32_t kFallbackLength = 8;

  std::unique_ptr<float[]> storage_;
  float fallback_[kFallbackLength + DelayRing::kGuard] = {};
  DelayRing ring_;
};

}  // namespace vemo::dsp
