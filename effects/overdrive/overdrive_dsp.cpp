/*
 * Keeps the overdrive's control state: the constructor and applyPendingJump load drive and output
 * level from the live values and jump every smoothed control, while smoothingStep glides them at
 * control steps.
 */
#include "effects/overdrive/overdrive_dsp.h"

#include "dsp/output_stage.h"

namespace vemo::effects {

using namespace overdrive;

OverdriveDsp::OverdriveDsp(const EffectContext& context)
    : filter_(context.sampleRate), context_(context) {
  shaperDrive_ = context_.live[kOverDrive];
  shaper_.setDrive(shaperDrive_);
  lawLevel_ = context_.live[kLevel];
  outputGainTarget_ = dsp::outputLevelGain(lawLevel_);
  // Passing false lands mix, gain and filter controls on their targets at once instead of gliding.
  smoothingStep(false);
}

void OverdriveDsp::sampleRateChanged() { filter_.setSampleRate(context_.sampleRate); }

void OverdriveDsp::applyPendingJump() {
  // The exchange clears the flag in the same step that reads it, so one updateTargets request
  // yields one jump.
  if (!jumpPending_.exchange(false, std::memory_order_acquire)) return;
  lawLevel_ = context_.live[kLevel];
  outputGainTarget_ = dsp::outputLevelGain(lawLevel_);
  smoothingStep(false);
}

void OverdriveDsp::smoothingStep(bool gradual) {
  const LiveValues& live = context_.live;
  // The Level law is recomputed only when the value moved; on a jump, callers have already set
  // outputGainTarget_.
  if (const float level = live[kLevel]; gradual && level != lawLevel_) {
    lawLevel_ = level;
    outputGainTarget_ = dsp::outputLevelGain(level);
  }
  output_.smooth(live[kMix], outputGainTarget_, gradual);
  filter_.smoothControls(live[kFilterFrequency], live[kFilterQ], gradual);
  filter_.updateCoefficients(live[kFilterType]);
}

}  // namespace vemo::effects
