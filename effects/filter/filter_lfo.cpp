/*
 * Builds the LFO's sine table once and turns the LfoRate and LfoDepth knob values into a phase
 * increment per control step and an output scale; restart puts the phase back to the start of the
 * period for an envelope trigger.
 */
#include "effects/filter/filter_lfo.h"

#include <array>
#include <cmath>
#include <numbers>

namespace vemo::effects::filter {

namespace {

// Samples per control step; the per-sample increment is multiplied by it. At rate 0 and 44100 Hz
// this gives 16384 / 44100 / 25 * 16 ≈ 0.238 positions per step, so one period is 25 s.
constexpr float kControlInterval = 16.0f;

const std::array<float, FilterLfo::kPositions>& sineTable() {
  // A function-local static is built once on first call, and every FilterLfo points into this same
  // table.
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
  return std::pow(500.0f, rate) * (static_cast<float>(kPositions) / sampleRate / 25.0f) *
         kControlInterval;
}

float FilterLfo::depth(float depthValue) {
  // At 0.01 and below the depth is exactly 0. Value 0.5 gives 20 / 200 = 0.1, and value 1 gives
  // 400 / 200 = 2.
  return depthValue > 0.01f ? std::pow(400.0f, depthValue) / 200.0f : 0.0f;
}

void FilterLfo::restart(bool newRandomValue) {
  phase_ = 0.0f;
  raw_ = newRandomValue ? randomValue() : 0.0f;
}

}  // namespace vemo::effects::filter
