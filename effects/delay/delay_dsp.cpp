/*
 * Handles the delay's control-rate side. It sizes the line for the rate, recomputes targets from
 * the live values (delay time, free or tempo-synced; feedback; filter poles; output level), glides
 * the smoothed gains toward them, reads the host's tempo once per block, and packs references and
 * copies into a Kernel for each run. A pending jump is always applied before a block or run, and
 * knob changes are picked up on the next gradual smoothing step.
 */
#include "effects/delay/delay_dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/output_stage.h"
#include "dsp/smoothing.h"
#include "effects/delay/delay_time.h"

namespace vemo::effects {

using namespace delay;
using dsp::smoothOrJump;

namespace {

// The time information the delay reads: the tempo.
constexpr int32_t kTimeInfoFilter = vst::kVstTempoValid;

// The corner is 10 * 2000^knob Hz, so 10 Hz at knob 0 and 20 kHz at knob 1. At 48 kHz, knob 0
// gives a pole of exp(-2π·10/48000), about 0.9987.
float cornerPole(float knob, float rate) {
  const double corner = 10.0 * std::pow(2000.0, static_cast<double>(knob));
  return static_cast<float>(std::exp(-2.0 * std::numbers::pi * corner / static_cast<double>(rate)));
}

}  // namespace

DelayDsp::DelayDsp(const EffectContext& context) : context_(context), tempo_(kFallbackTempo) {
  // The line is sized first, so that refreshDelayTarget can clamp to longestDelay_. The forced
  // refresh then computes every law, and the non-gradual step puts each smoothed value on its
  // target.
  sampleRateChanged();
  refreshTargets(true);
  smoothingStep(false);
}

void DelayDsp::sampleRateChanged() {
  // Capping the rate keeps the line no larger than the size for kHighestLineRate.
  const double rate = std::min(static_cast<double>(context_.sampleRate), kHighestLineRate);
  longestDelay_ = delay::longestDelay(rate);
  line_.resize(static_cast<int32_t>(longestDelay_) + 1);
  // The current delay glides on from where it was, within the new lines.
  delay_ = std::min(delay_, longestDelay_);
}

void DelayDsp::applyPendingJump() {
  // The exchange folds any number of requests into one jump, and it also clears targetsStale_
  // because the forced refresh already covers pending knob changes.
  if (!jumpPending_.exchange(false, std::memory_order_acquire)) return;
  targetsStale_.store(false, std::memory_order_relaxed);
  refreshTargets(true);
  smoothingStep(false);
}

void DelayDsp::refreshDelayTarget() {
  const LiveValues& live = context_.live;
  const double rate = context_.sampleRate;
  // The synced delay uses tempo_ as last read in beginBlock; either result is clamped so the read
  // never reaches past the line.
  const double target = live[kStepSwitch] != 0.0f ? syncedDelay(live[kStep], tempo_, rate)
                                                  : freeDelay(live[kTime], rate);
  delayTarget_ = std::min(target, longestDelay_);
}

void DelayDsp::refreshTargets(bool force) {
  const LiveValues& live = context_.live;
  const float rate = context_.sampleRate;
  // lawRate_ starts at 0, so the first call always counts as a rate change.
  const bool rateChanged = force || rate != lawRate_;
  lawRate_ = rate;
  refreshDelayTarget();
  const float feedback = live[kFeedback];
  feedbackTarget_ = feedback == 0.0f ? 0.0001f : feedback;
  // The exp and pow laws run only when their knob or the rate moved, which keeps this cheap on
  // every stale step.
  if (const float lowCut = live[kLowCut]; rateChanged || lowCut != lawLowCut_) {
    lawLowCut_ = lowCut;
    lowCutPoleTarget_ = cornerPole(lowCut, rate);
  }
  if (const float hiCut = live[kHiCut]; rateChanged || hiCut != lawHiCut_) {
    lawHiCut_ = hiCut;
    hiCutPoleTarget_ = cornerPole(hiCut, rate);
  }
  if (const float level = live[kLevel]; force || level != lawLevel_) {
    lawLevel_ = level;
    levelGainTarget_ = dsp::outputLevelGain(level);
  }
}

void DelayDsp::smoothingStep(bool gradual) {
  const LiveValues& live = context_.live;
  // The relaxed load skips the atomic exchange in the common case where nothing changed; only
  // gradual steps refresh here, since the jump path refreshes on its own.
  if (gradual && targetsStale_.load(std::memory_order_relaxed) &&
      targetsStale_.exchange(false, std::memory_order_acquire)) {
    refreshTargets(false);
  }
  smoothOrJump(feedback_, feedbackTarget_, gradual);
  // While the filter is off its coefficients hold still, so switching it on resumes gliding from
  // the old values.
  if (live[kFilter] != 0.0f) {
    smoothOrJump(hiCutPole_, hiCutPoleTarget_, gradual);
    smoothOrJump(hiCutComplement_, 1.0f - hiCutPoleTarget_, gradual);
    smoothOrJump(lowCutPole_, lowCutPoleTarget_, gradual);
    smoothOrJump(lowCutComplement_, 1.0f - lowCutPoleTarget_, gradual);
  }
  const dsp::CrossfadeGains mix = dsp::crossfadeTargets(live[kMix]);
  smoothOrJump(dry_, mix.dry, gradual);
  smoothOrJump(wet_, mix.wet, gradual);
  // The pan law is the crossfade law: left plays the "dry" side, right the "wet" one.
  const dsp::CrossfadeGains pan = dsp::crossfadeTargets(live[kPan]);
  smoothOrJump(leftGain_, levelGainTarget_ * pan.dry, gradual);
  smoothOrJump(rightGain_, levelGainTarget_ * pan.wet, gradual);
}

void DelayDsp::beginBlock(vst::AudioEffectX& host, int32_t /*frames*/) {
  // The jump comes first; after it, only a tempo or transport change recomputes the delay target,
  // leaving the other targets alone.
  if (jumpPending_.load(std::memory_order_acquire)) applyPendingJump();
  const vst::VstTimeInfo* info = host.getTimeInfo(kTimeInfoFilter);
  const double tempo = hostTempo(info);
  const bool transportChanged = info != nullptr && (info->flags & vst::kVstTransportChanged) != 0;
  if (transportChanged || tempo != tempo_) {
    tempo_ = tempo;
    refreshDelayTarget();
  }
}

DelayDsp::Kernel DelayDsp::startRun() {
  if (jumpPending_.load(std::memory_order_acquire)) [[unlikely]]
    applyPendingJump();
  const LiveValues& live = context_.live;
  // The Kernel gets references to the line, the current delay and the filter states, which render
  // writes back, and copies of the target, the switches and the gains for this run.
  return {line_,
          delay_,
          hiCutState_,
          lowCutState_,
          delayTarget_,
          live[kMono] != 0.0f,
          live[kPingPong] != 0.0f,
          live[kFilter] != 0.0f,
          feedback_,
          hiCutPole_,
          hiCutComplement_,
          lowCutPole_,
          lowCutComplement_,
          wet_,
          dry_,
          leftGain_,
          rightGain_};
}

}  // namespace vemo::effects
