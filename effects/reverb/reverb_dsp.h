// VemoReverb's signal path: inputs (optionally summed to mono), pre-delay,
// a one-pole low cut, eight damped combs in parallel and four all-passes in
// series per channel, then the early-reflection term, the dry/wet crossfade
// and the output level.
//
// Threads: the render owns all processing state. Parameter changes reach it
// through the frame's live values: parameterChanged flags the targets, the
// next control step recomputes them. updateTargets (a program change, a new
// rate) asks for a jump that the render performs before its next run. The
// lines are sized for the rate in sampleRateChanged, on the host's thread
// while the render is not running (a host changes the rate while the effect
// is suspended); the render never allocates.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "dsp/output_stage.h"
#include "effects/frame/effect_plugin.h"
#include "effects/reverb/pre_delay.h"
#include "effects/reverb/reverb_parameters.h"
#include "effects/reverb/reverb_tank.h"

namespace vemo::effects {

class ReverbDsp {
 public:
  // The highest rate the lines are sized for; above it they keep the
  // lengths they have there.
  static constexpr double kHighestLineRate = 768000.0;

  explicit ReverbDsp(const EffectContext& context);

  void sampleRateChanged();
  void updateTargets() { jumpPending_.store(true, std::memory_order_release); }
  void parameterChanged(int /*index*/) { targetsStale_.store(true, std::memory_order_release); }
  void smoothingStep(bool gradual);
  void beginBlock(vst::AudioEffectX& /*host*/, int32_t /*frames*/);
  void beforeSample(int32_t /*i*/) {}
  int32_t nextBeforeSample() const { return -1; }

  // The signal path for a run of samples, both channels (see EffectPlugin).
  struct Kernel {
    reverb::PreDelay& preDelay;
    reverb::ReverbTank& tank;
    StereoLanes& lowPass;  // the low cut's one-pole state
    int32_t preDelaySamples;
    bool mono;
    float pole;
    float complement;
    float feedback;
    float d1;
    float d2;
    float early;
    float wet;
    float dry;
    float gain;

    template <class Sink>
    void render(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      constexpr int32_t kStretch = reverb::ReverbTank::kLongestStretch;
      alignas(16) float h[reverb::kChannelCount][kStretch];
      alignas(16) float s[reverb::kChannelCount][kStretch];
      alignas(16) float v[reverb::kChannelCount][kStretch];
      StereoLanes x[kStretch];
      const StereoLanes offset = {0.00001f, 0.00001f, 0.0f, 0.0f};
      const StereoLanes poleLanes = allLanes(pole);
      const StereoLanes complementLanes = allLanes(complement);
      StereoLanes lp = lowPass;
      for (int32_t from = begin; from < end; from += kStretch) {
        const int32_t count = end - from < kStretch ? end - from : kStretch;
        for (int32_t k = 0; k < count; ++k) {
          const int32_t i = from + k;
          StereoLanes in = {inL[i], inR[i], 0.0f, 0.0f};
          if (mono) in = allLanes(0.5f * inL[i] + 0.5f * inR[i]);
          x[k] = in + offset;
          const StereoLanes p = preDelay.step(x[k], preDelaySamples);
          lp = poleLanes * lp + complementLanes * p;
          const StereoLanes high = p - lp;
          h[0][k] = high[0];
          h[1][k] = high[1];
        }
        for (int channel = 0; channel < reverb::kChannelCount; ++channel) {
          tank.runCombs(channel, h[channel], s[channel], count, feedback, d1, d2);
          for (int32_t k = 0; k < count; ++k) v[channel][k] = s[channel][k];
          tank.runAllPasses(channel, v[channel], count);
        }
        tank.advance(count);
        const StereoLanes wetLanes = allLanes(wet);
        const StereoLanes dryLanes = allLanes(dry);
        const StereoLanes earlyLanes = allLanes(early);
        const StereoLanes gainLanes = allLanes(gain);
        for (int32_t k = 0; k < count; ++k) {
          const StereoLanes sum = {s[0][k], s[1][k], 0.0f, 0.0f};
          const StereoLanes diffused = {v[0][k], v[1][k], 0.0f, 0.0f};
          sink(from + k,
               gainLanes * (wetLanes * (0.05f * diffused - earlyLanes * sum) + dryLanes * x[k]));
        }
      }
      // A low-cut state that is not finite (only a non-finite input makes
      // one) would stay so for ever: it starts again from 0.
      lowPass = std::isfinite(lp[0]) && std::isfinite(lp[1]) ? lp : allLanes(0.0f);
    }
  };

  // A jump asked for since the last run comes first; Mono is read at the
  // start of every run (a MIDI program change comes at a run's first sample).
  Kernel startRun() {
    if (jumpPending_.load(std::memory_order_acquire)) [[unlikely]]
      applyPendingJump();
    return {preDelayLine_,
            tank_,
            lowPass_,
            static_cast<int32_t>(preDelaySamples_),
            context_.live[reverb::kMono] != 0.0f,
            pole_,
            complement_,
            feedback_,
            d1_,
            d2_,
            early_,
            output_.wet,
            output_.dry,
            output_.gain};
  }

  // Read-only views for tests and the editor.
  const reverb::ReverbTank& tank() const { return tank_; }
  float smoothedPreDelay() const { return preDelaySamples_; }
  float outputGain() const { return output_.gain; }
  float dryGain() const { return output_.dry; }
  float wetGain() const { return output_.wet; }

 private:
  // Recomputes the targets from the live values (the exp and pow laws only
  // when their knob or the rate moved); all when force.
  void refreshTargets(bool force);
  void applyPendingJump();

  // Hot state first.
  reverb::ReverbTank tank_;
  reverb::PreDelay preDelayLine_;
  StereoLanes lowPass_ = {0.0f, 0.0f, 0.0f, 0.0f};
  float d1_ = 0.5f;
  float d2_ = 0.5f;
  float preDelaySamples_ = 0.0f;
  float feedback_ = 0.0f;
  float damping_ = 0.0f;
  float early_ = 0.0f;
  float pole_ = 0.0f;
  float complement_ = 0.0f;
  dsp::OutputStage output_;  // dry, wet and output gains
  std::atomic<bool> jumpPending_{false};
  std::atomic<bool> targetsStale_{false};

  EffectContext context_;
  float preDelayTarget_ = 0.0f;
  float feedbackTarget_ = 0.0f;
  float dampingTarget_ = 0.0f;
  float earlyTarget_ = 0.0f;
  float poleTarget_ = 0.0f;
  float complementTarget_ = 0.0f;
  float outputGainTarget_ = 1.0f;
  // The knob values and rate the exp and pow laws were computed from.
  float lawLowCut_ = -1.0f;
  float lawLevel_ = -1.0f;
  float lawRate_ = 0.0f;
};

}  // namespace vemo::effects
