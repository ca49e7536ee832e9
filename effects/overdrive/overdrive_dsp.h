// VemoOverdrive's signal path: the square-root soft clipper, the shared
// resonant filter (no envelope, no LFO), the dry/wet crossfade and the
// output level.
//
// Threads: as in the filter, the render owns all processing state; it reads
// the frame's live values (OverDrive at the start of every run of samples,
// the rest at the control steps) and performs the jumps that updateTargets
// asks for.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "dsp/output_stage.h"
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
  int32_t nextBeforeSample() const { return -1; }

  // The per-sample signal path for a run of samples: the shaper, the
  // resonant filter, the dry/wet crossfade and the output level, both
  // channels at once (see EffectPlugin).
  struct Kernel {
    overdrive::DriveShaper shaper;
    StereoTwoStageSvf::Coefficients coefficients;
    StereoTwoStageSvf::States& states;
    float dry;
    float wet;
    float outputGain;

    template <class Sink>
    void render(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      const StereoTwoStageSvf::Coefficients c = coefficients;
      StereoTwoStageSvf::States s = states;
      const StereoLanes dryGain = allLanes(dry);
      const StereoLanes wetGain = allLanes(wet);
      const StereoLanes gain = allLanes(outputGain);
      // The shaper has no memory, so it runs ahead over a stretch of the
      // input, four samples of a channel per vector: its square roots take
      // long, and in line with the filter's recursion they would hold it up.
      constexpr int32_t kStretch = 16;
      alignas(16) float shapedL[kStretch];
      alignas(16) float shapedR[kStretch];
      StereoTwoStageSvf::withResponse(c, [&](auto response) {
        for (int32_t from = begin; from < end; from += kStretch) {
          const int32_t count = std::min(end - from, kStretch);
          shaper.shape(inL + from, count, shapedL);
          shaper.shape(inR + from, count, shapedR);
          for (int32_t k = 0; k < count; ++k) {
            const int32_t i = from + k;
            const StereoLanes in = {inL[i], inR[i], 0.0f, 0.0f};
            const StereoLanes shaped = {shapedL[k], shapedR[k], 0.0f, 0.0f};
            const StereoLanes filtered = StereoTwoStageSvf::step<response()>(c, s, shaped);
            sink(i, gain * (wetGain * filtered + dryGain * in));
          }
        }
      });
      StereoTwoStageSvf::settle(s, states);
    }
  };

  // A jump asked for since the last run (a program change) comes first. The
  // drive is read at the start of every run: what changes it on the audio
  // thread (a MIDI program change) comes at a run's first sample. Its laws
  // are recomputed only when the knob moved, which gives the same values.
  Kernel startRun() {
    if (jumpPending_.load(std::memory_order_acquire)) [[unlikely]]
      applyPendingJump();
    if (const float drive = context_.live[overdrive::kOverDrive]; drive != shaperDrive_)
        [[unlikely]] {
      shaperDrive_ = drive;
      shaper_.setDrive(drive);
    }
    StereoTwoStageSvf& stages = filter_.stages();
    return {shaper_,     stages.coefficients(), stages.states(),
            output_.dry, output_.wet,           output_.gain};
  }

  const ResonantFilter& resonantFilter() const { return filter_; }

 private:
  void applyPendingJump();

  // Hot state first.
  ResonantFilter filter_;
  overdrive::DriveShaper shaper_;
  float shaperDrive_ = 0.0f;
  dsp::OutputStage output_;
  std::atomic<bool> jumpPending_{false};

  EffectContext context_;
  float outputGainTarget_ = 1.0f;
  float lawLevel_ = 0.0f;  // the Level value outputGainTarget_ comes from
};

}  // namespace vemo::effects
