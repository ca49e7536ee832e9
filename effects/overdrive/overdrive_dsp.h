// VemoOverdrive's signal path: the square-root soft clipper, the shared
// resonant filter (no envelope, no LFO), the dry/wet crossfade and the
// output level.
//
// Threads: as in the filter, the render owns all processing state; it reads
// the frame's live values (OverDrive at every sample, the rest at the
// control steps) and performs the jumps that updateTargets asks for.
#pragma once

#include <atomic>
#include <cstdint>

#include "effects/frame/effect_plugin.h"
#include "effects/overdrive/drive_shaper.h"
#include "effects/overdrive/overdrive_parameters.h"
#include "effects/resonant_filter/resonant_filter.h"

namespace vemo::effects {

class OverdriveDsp {
 public:
  explicit OverdriveDsp(const EffectContext& context);

  void sampleRateChanged();
  void updateTargets() { jumpPending_.store(true, std::memory_order_release); }
  void parameterChanged(int /*index*/) {}
  void smoothingStep(bool gradual);
  void beginBlock(vst::AudioEffectX& /*host*/, int32_t /*frames*/) {
    if (jumpPending_.load(std::memory_order_acquire)) applyPendingJump();
  }
  void beforeSample(int32_t /*i*/) {}

  void process(float inL, float inR, float& outL, float& outR) {
    if (jumpPending_.load(std::memory_order_acquire)) [[unlikely]] applyPendingJump();
    // The drive is read at every sample; its laws are recomputed only when
    // the knob moved, which gives the same values.
    if (const float drive = context_.live[overdrive::kOverDrive]; drive != shaperDrive_) [[unlikely]] {
      shaperDrive_ = drive;
      shaper_.setDrive(drive);
    }
    float filteredL;
    float filteredR;
    filter_.process(shaper_.shape(inL), shaper_.shape(inR), filteredL, filteredR);
    outL = outputGain_ * (wet_ * filteredL + dry_ * inL);
    outR = outputGain_ * (wet_ * filteredR + dry_ * inR);
  }

  const ResonantFilter& resonantFilter() const { return filter_; }

 private:
  void applyPendingJump();

  // Hot state first.
  ResonantFilter filter_;
  overdrive::DriveShaper shaper_;
  float shaperDrive_ = 0.0f;
  float dry_ = 0.0f;
  float wet_ = 0.0f;
  float outputGain_ = 0.0f;
  std::atomic<bool> jumpPending_{false};

  EffectContext context_;
  float outputGainTarget_ = 1.0f;
  float lawLevel_ = 0.0f;  // the Level value outputGainTarget_ comes from
};

}  // namespace vemo::effects
