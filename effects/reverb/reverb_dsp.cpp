/*
 * Sizes the reverb's lines for the rate, computes targets from the live knob values and smooths
 * the control values toward them, one control step at a time. A jump, such as a program change or
 * a new rate, refreshes every target and sets each smoothed value to it at once. A parameter
 * change only marks the targets stale, and the next gradual step refreshes them before it smooths.
 */
#include "effects/reverb/reverb_dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/output_stage.h"
#include "dsp/smoothing.h"

namespace vemo::effects {

using namespace reverb;

using dsp::smoothOrJump;

ReverbDsp::ReverbDsp(const EffectContext& context) : context_(context) {
  // The pre-delay ring is sized first because refreshTargets clamps the pre-delay to the ring's
  // longest delay.
  sampleRateChanged();
  refreshTargets(true);
  smoothingStep(false);
}

void ReverbDsp::sampleRateChanged() {
  const double rate = std::min(static_cast<double>(context_.sampleRate), kHighestLineRate);
  tank_.setSampleRate(rate);
  preDelayLine_.setSampleRate(rate);
}

void ReverbDsp::applyPendingJump() {
  // The exchange consumes the request, so each jump runs once, and the forced refresh below also
  // covers any pending stale flag.
  if (!jumpPending_.exchange(false, std::memory_order_acquire)) return;
  targetsStale_.store(false, std::memory_order_relaxed);
  refreshTargets(true);
  smoothingStep(false);
}

void ReverbDsp::refreshTargets(bool force) {
  const LiveValues& live = context_.live;
  const float rate = context_.sampleRate;
  const bool rateChanged = force || rate != lawRate_;
  lawRate_ = rate;
  preDelayTarget_ =
      std::min(rate * 0.15f * live[kPreDelay], static_cast<float>(preDelayLine_.longestDelay()));
  // Size 0 gives feedback 0.68 and size 1 gives 0.98.
  feedbackTarget_ = 0.68f + 0.3f * live[kSize];
  dampingTarget_ = live[kDamp];
  earlyTarget_ = 0.4f * live[kEarlyRef];
  if (const float lowCut = live[kLowCut]; rateChanged || lowCut != lawLowCut_) {
    lawLowCut_ = lowCut;
    // Low cut 0 puts the corner at 10 Hz and 1 puts it at 20 kHz; the pole is
    // exp(-2π·corner/rate).
    const double corner = 10.0 * std::pow(2000.0, static_cast<double>(lowCut));
    const auto pole =
        static_cast<float>(std::exp(-2.0 * std::numbers::pi * corner / static_cast<double>(rate)));
    poleTarget_ = pole;
    complementTarget_ = 1.0f - pole;
  }
  if (const float level = live[kLevel]; force || level != lawLevel_) {
    lawLevel_ = level;
    outputGainTarget_ = dsp::outputLevelGain(level);
  }
}

void ReverbDsp::smoothingStep(bool gradual) {
  // The relaxed load skips the atomic exchange on steps where no parameter moved.
  if (gradual && targetsStale_.load(std::memory_order_relaxed) &&
      targetsStale_.exchange(false, std::memory_order_acquire)) {
    refreshTargets(false);
  }
  smoothOrJump(preDelaySamples_, preDelayTarget_, gradual);
  smoothOrJump(feedback_, feedbackTarget_, gradual);
  smoothOrJump(damping_, dampingTarget_, gradual);
  smoothOrJump(early_, earlyTarget_, gradual);
  smoothOrJump(pole_, poleTarget_, gradual);
  smoothOrJump(complement_, complementTarget_, gradual);
  output_.smooth(context_.live[kMix], outputGainTarget_, gradual);
}

void ReverbDsp::beginBlock(vst::AudioEffectX& /*host*/, int32_t /*frames*/) {
  if (jumpPending_.load(std::memory_order_acquire)) applyPendingJump();
  // Damping 0 gives d1 = d2 = 0.5; damping 1 gives d1 = 1 and d2 = 0.
  d1_ = 0.5f + 0.5f * damping_;
  d2_ = 1.0f - d1_;
}

}  // namespace vemo::effects
