// VemoFilter's signal path: the resonant filter with its cutoff swept by an
// envelope re-triggered on the host's sixteenth-note grid and by an LFO that
// can also move the resonance and the output level, then the dry/wet
// crossfade and the output level.
//
// Threads: everything the render changes is owned by the audio thread.
// Parameter changes reach it through the frame's live values, which the
// control step reads (the gain and rate laws are recomputed there when their
// knob moved; parameterChanged flags that one may have). updateTargets,
// which a host may call from its own thread, only asks for a jump that the
// render performs before its next run of samples.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/output_stage.h"
#include "effects/filter/filter_envelope.h"
#include "effects/filter/filter_lfo.h"
#include "effects/filter/filter_parameters.h"
#include "effects/filter/trigger_grid.h"
#include "effects/frame/effect_plugin.h"
#include "effects/resonant_filter/resonant_filter.h"

namespace vemo::effects {

class FilterDsp {
 public:
  // How long the editor's trigger light stays on after a trigger, in samples.
  static constexpr int32_t kTriggerLightSamples = 5000;

  explicit FilterDsp(const EffectContext& context);

  void sampleRateChanged();
  void updateTargets() { jumpPending_.store(true, std::memory_order_release); }
  // Flags the laws for the next control step, which compares their knobs
  // (a relaxed load per step while nothing changes).
  void parameterChanged(int /*index*/) {
    lawsMayHaveChanged_.store(true, std::memory_order_release);
  }
  void smoothingStep(bool gradual);
  void beginBlock(vst::AudioEffectX& host, int32_t frames);

  void beforeSample(int32_t i) {
    if (i == grid_.nextSample()) [[unlikely]]
      fireTriggers(i);
  }
  int32_t nextBeforeSample() const { return grid_.nextSample(); }

  // The per-sample signal path for a run of samples: the resonant filter,
  // the dry/wet crossfade and the output level, both channels at once (see
  // EffectPlugin).
  struct Kernel {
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
      StereoTwoStageSvf::withResponse(c, [&](auto response) {
        for (int32_t i = begin; i < end; ++i) {
          const StereoLanes in = {inL[i], inR[i], 0.0f, 0.0f};
          const StereoLanes filtered = StereoTwoStageSvf::step<response()>(c, s, in);
          sink(i, gain * (wetGain * filtered + dryGain * in));
        }
      });
      StereoTwoStageSvf::settle(s, states);
    }
  };

  // A jump asked for since the last run (a program change) comes first.
  Kernel startRun() {
    if (jumpPending_.load(std::memory_order_acquire)) [[unlikely]]
      applyPendingJump();
    StereoTwoStageSvf& stages = filter_.stages();
    return {stages.coefficients(), stages.states(), output_.dry, output_.wet, output_.gain};
  }

  // The editor's trigger light is on while this is 1 or more.
  int32_t triggerLightCountdown() const { return triggerLight_.load(std::memory_order_relaxed); }

  // Read-only views of the processing state.
  uint32_t triggersFired() const { return triggersFired_; }
  const filter::FilterEnvelope& envelope() const { return envelope_; }
  const filter::FilterLfo& lfo() const { return lfo_; }
  const ResonantFilter& resonantFilter() const { return filter_; }

 private:
  // Recomputes the laws whose knob (or the rate) changed; all when force.
  void refreshTargets(bool force);
  void applyPendingJump();
  void fireTriggers(int32_t sample);
  // 2^exponent, kept for the last exponent.
  float lfoCutoffFactor(float exponent);

  // Hot state first.
  ResonantFilter filter_;
  dsp::OutputStage output_;
  std::atomic<bool> jumpPending_{false};
  std::atomic<bool> lawsMayHaveChanged_{false};
  filter::TriggerGrid grid_;

  EffectContext context_;
  filter::FilterEnvelope envelope_;
  filter::FilterLfo lfo_;
  float outputGainTarget_ = 1.0f;
  float lfoIncrement_ = 0.0f;
  float lfoDepth_ = 0.0f;
  // The knob values and rate the laws above were computed from.
  float lawLevel_ = 0.0f;
  float lawAttack_ = 0.0f;
  float lawRelease_ = 0.0f;
  float lawLfoRate_ = 0.0f;
  float lawLfoDepth_ = 0.0f;
  float lawRate_ = 0.0f;
  float factorExponent_ = 0.0f;
  float factor_ = 1.0f;  // 2^factorExponent_
  std::atomic<int32_t> triggerLight_{0};
  uint32_t triggersFired_ = 0;
};

}  // namespace vemo::effects
