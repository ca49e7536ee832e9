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
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace vemo::dsp {

// The cubic through a, b, c, e (samples at -1, 0, 1, 2) at fraction f of
// the way from b to c. Linear data comes out exactly.
inline float catmullRom(float a, float b, float c, float e, float f) {
  const float c1 = 0.5f * (c - a);
  const float c2 = a - 2.5f * b + 2.0f * c - 0.5f * e;
  const float c3 = 1.5f * (b - c) + 0.5f * (e - a);
  return b + f * (c1 + f * (c2 + f * c3));
}

// Where a line's samples live and where the next one goes, without owning
// them: small and trivially copyable, so a render loop can keep a copy in
// registers and hand the write index back at the end of its run.
struct DelayRing {
  static constexpr int kTapsBefore = 1;  // taps a read needs before its position
  static constexpr int kTapsAfter = 2;   // and after it
  // The shortest delay whose taps all lie on written samples.
  static constexpr double kMinDelay = kTapsAfter;

  float* samples = nullptr;
  uint32_t mask = 0;        // length - 1
  uint32_t writeIndex = 0;  // where the next write goes

  uint32_t length() const { return mask + 1; }
  // The longest delay whose taps all lie on samples the line still holds.
  double maxDelay() const { return static_cast<double>(mask + 1 - kTapsBefore); }

  // d held to [kMinDelay, maxDelay()]; NaN becomes kMinDelay.
  double heldDelay(double d) const {
    const double longest = maxDelay();
    return d >= kMinDelay ? (d <= longest ? d : longest) : kMinDelay;
  }

  float read(double delay) const {
    // Counted from one whole ring ahead, so the position is never negative.
    const double position = static_cast<double>(writeIndex) + static_cast<double>(mask + 1) - heldDelay(delay);
    const auto index = static_cast<uint32_t>(position);
    return interpolate(index, static_cast<float>(position - static_cast<double>(index)));
  }

  float readAt(uint32_t index, double fraction) const {
    const float f = fraction >= 0.0 ? (fraction <= 1.0 ? static_cast<float>(fraction) : 1.0f) : 0.0f;
    return interpolate(index, f);
  }

  void write(float x) {
    samples[writeIndex] = x;
    writeIndex = (writeIndex + 1) & mask;
  }

 private:
  float interpolate(uint32_t index, float f) const {
    const float a = samples[(index - 1) & mask];
    const float b = samples[index & mask];
    const float c = samples[(index + 1) & mask];
    const float e = samples[(index + 2) & mask];
    return catmullRom(a, b, c, e, f);
  }
};

// A delay line that owns its ring. A fresh line is a short silent ring, so
// it can be read and written before reserve().
class InterpolatingDelayLine {
 public:
  // The longest ring reserve() makes (2^28 samples, 1 GiB).
  static constexpr uint32_t kMaxLength = 1u << 28;

  InterpolatingDelayLine() { ring_.samples = fallback_; ring_.mask = kFallbackLength - 1; }
  InterpolatingDelayLine(const InterpolatingDelayLine&) = delete;
  InterpolatingDelayLine& operator=(const InterpolatingDelayLine&) = delete;

  // The ring length for delays up to longestDelay samples: the next power of
  // two holding the delay and the interpolation's taps.
  static uint32_t lengthFor(double longestDelay) {
    const double needed = std::ceil(longestDelay >= 0.0 ? longestDelay : 0.0) + DelayRing::kTapsBefore +
                          DelayRing::kTapsAfter + 1;
    uint32_t length = kFallbackLength;
    while (length < needed && length < kMaxLength) length <<= 1;
    return length;
  }

  // Host thread: makes room for delays up to longestDelay samples. A ring of
  // the same length keeps its samples; a new ring starts silent. Returns
  // false, leaving the line as it was, when the delay is not a finite number
  // the largest ring can hold or the memory cannot be had.
  bool reserve(double longestDelay) {
    if (!(longestDelay >= 0.0) || !(longestDelay < kMaxLength - DelayRing::kTapsAfter - 2)) return false;
    const uint32_t length = lengthFor(longestDelay);
    if (length == ring_.length()) return true;
    std::unique_ptr<float[]> storage(new (std::nothrow) float[length]());
    if (!storage) return false;
    storage_ = std::move(storage);
    ring_ = DelayRing{storage_.get(), length - 1, 0};
    return true;
  }

  // Host thread: silence in every sample.
  void clear() { std::memset(ring_.samples, 0, sizeof(float) * ring_.length()); }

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
  float fallback_[kFallbackLength] = {};
  DelayRing ring_;
};

}  // namespace vemo::dsp
