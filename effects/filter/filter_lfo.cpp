#include "effects/filter/filter_lfo.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vemo::effects::filter {

namespace {

constexpr int kHalf = FilterLfo::kPositions / 2;
constexpr float kControlInterval = 16.0f;

const std::array<float, FilterLfo::kPositions>& sineTable() {
  static const std::array<float, FilterLfo::kPositions> table = [] {
    std::array<float, FilterLfo::kPositions> sine{};
    for (int i = 0; i < FilterLfo::kPositions; ++i) {
      sine[static_cast<size_t>(i)] =
          static_cast<float>(std::sin(2.0 * std::numbers::pi * i / FilterLfo::kPositions));
    }
    return sine;
  }();
  return table;
}

}  // namespace

FilterLfo::FilterLfo() : sine_(sineTable().data()) {}

float FilterLfo::increment(float rate, float sampleRate) {
  return std::pow(500.0f, rate) * (static_cast<float>(kPositions) / sampleRate / 25.0f) * kControlInterval;
}

float FilterLfo::depth(float depthValue) {
  return depthValue > 0.01f ? std::pow(400.0f, depthValue) / 200.0f : 0.0f;
}

void FilterLfo::advance(float increment, float depth, int wave, bool holdSampleAndHold) {
  phase_ += increment;
  while (phase_ >= static_cast<float>(kPositions)) phase_ -= static_cast<float>(kPositions);
  if (phase_ < 0.0f) phase_ = 0.0f;
  const int p = static_cast<int>(phase_);
  switch (wave) {
    case kSine:
      raw_ = sine_[p];
      break;
    case kSquare:
      raw_ = p < kHalf ? 1.0f : -1.0f;
      break;
    case kSawDown:
      raw_ = 1.0f - static_cast<float>(p) / kHalf;
      break;
    case kSawUp:
      raw_ = static_cast<float>(p) / kHalf - 1.0f;
      break;
    case kSampleAndHold:
      // A new value when the next step crosses the middle of the period.
      if (!holdSampleAndHold && p < kHalf && static_cast<int>(phase_ + increment) % kPositions >= kHalf) {
        raw_ = randomValue();
      }
      break;
    default:
      break;
  }
  output_ = depth * raw_;
}

void FilterLfo::restart(bool newRandomValue) {
  phase_ = 0.0f;
  raw_ = newRandomValue ? randomValue() : 0.0f;
}

}  // namespace vemo::effects::filter
