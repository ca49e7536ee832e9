#include "effects/overdrive/overdrive_dsp.h"

#include "effects/frame/output_laws.h"

namespace vemo::effects {

using namespace overdrive;

namespace {

constexpr float kGradual = 0.01f;

void approach(float& value, float target, bool gradual) {
  value = gradual ? value + kGradual * (target - value) : target;
}

}  // namespace

OverdriveDsp::OverdriveDsp(const EffectContext& context) : filter_(context.sampleRate), context_(context) {
  shaperDrive_ = context_.live[kOverDrive];
  shaper_.setDrive(shaperDrive_);
  lawLevel_ = context_.live[kLevel];
  outputGainTarget_ = outputLevelGain(lawLevel_);
  smoothingStep(false);
}

void OverdriveDsp::sampleRateChanged() { filter_.setSampleRate(context_.sampleRate); }

void OverdriveDsp::applyPendingJump() {
  if (!jumpPending_.exchange(false, std::memory_order_acquire)) return;
  lawLevel_ = context_.live[kLevel];
  outputGainTarget_ = outputLevelGain(lawLevel_);
  smoothingStep(false);
}

void OverdriveDsp::smoothingStep(bool gradual) {
  const LiveValues& live = context_.live;
  if (const float level = live[kLevel]; gradual && level != lawLevel_) {
    lawLevel_ = level;
    outputGainTarget_ = outputLevelGain(level);
  }
  const CrossfadeGains mix = crossfadeTargets(live[kMix]);
  approach(dry_, mix.dry, gradual);
  approach(wet_, mix.wet, gradual);
  approach(outputGain_, outputGainTarget_, gradual);
  filter_.smoothControls(live[kFilterFrequency], live[kFilterQ], gradual);
  filter_.updateCoefficients(live[kFilterType]);
}

}  // namespace vemo::effects
