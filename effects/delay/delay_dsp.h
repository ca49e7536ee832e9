// VemoDelay's signal path: the inputs into two lines (summed for mono and
// ping-pong), the current delay gliding toward its target every sample, an
// interpolated read, the feedback written back (crossed in ping-pong mode),
// the optional band-limiting filter on the echoes, the dry/wet crossfade and
// the left and right output gains (pan and level).
//
// Threads: the render owns all processing state. Parameter changes reach it
// through the frame's live values: parameterChanged flags the targets, the
// next control step recomputes them. updateTargets (a program change, a new
// rate) asks for a jump that the render performs before its next run. The
// host's tempo is read once per block. The lines are sized for the rate in
// sampleRateChanged, on the host's thread while the render is not running (a
// host changes the rate while the effect is suspended); the render never
// allocates.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "effects/delay/delay_parameters.h"
#include "effects/delay/stereo_delay_line.h"
#include "effects/frame/effect_plugin.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace vemo::effects {

class DelayDsp {
 public:
  // The highest rate the lines are sized for; above it the longest delay is
  // the one at this rate.
  static constexpr double kHighestLineRate = 768000.0;

  explicit DelayDsp(const EffectContext& context);

  void sampleRateChanged();
  void updateTargets() { jumpPending_.store(true, std::memory_order_release); }
  void parameterChanged(int /*index*/) { targetsStale_.store(true, std::memory_order_release); }
  void smoothingStep(bool gradual);
  void beginBlock(vst::AudioEffectX& host, int32_t frames);
  void beforeSample(int32_t /*i*/) {}
  int32_t nextBeforeSample() const { return -1; }

  // What is written into the lines, and the filtered echo: held to -10..10,
  // a value that is not finite becomes 0. Lane by lane.
  static StereoLanes held(StereoLanes x) {
    using dsp::LaneMask;
    const LaneMask finite =
        dsp::laneMagnitude(x) <= 3.40282347e38f;  // false for infinities and NaN
#if defined(__SSE__) || defined(__x86_64__)
    const auto clamped =
        (StereoLanes)_mm_max_ps(_mm_min_ps((__m128)x, _mm_set1_ps(10.0f)), _mm_set1_ps(-10.0f));
#else
    const StereoLanes clamped = x < 10.0f ? (x > -10.0f ? x : allLanes(-10.0f)) : allLanes(10.0f);
#endif
    return (StereoLanes)((LaneMask)clamped & finite);
  }

  // The signal path for a run of samples, both channels (see EffectPlugin).
  struct Kernel {
    delay::StereoDelayLine& line;
    double& delay;  // current delay in samples
    StereoLanes& hiCutState;
    StereoLanes& lowCutState;
    double target;
    bool mono;
    bool pingPong;
    bool filter;
    float feedback;
    float hiCutPole;
    float hiCutComplement;
    float lowCutPole;
    float lowCutComplement;
    float wet;
    float dry;
    float leftGain;
    float rightGain;

    template <class Sink>
    void render(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      // Once the glide has arrived (within a billionth of a sample, where it
      // stops) the read position is fixed for the run.
      if (std::abs(target - delay) < 1e-9) {
        delay = target;
        dispatch<true>(inL, inR, begin, end, sink);
      } else {
        dispatch<false>(inL, inR, begin, end, sink);
      }
    }

    // One loop per combination of the switches, none of them tested per sample.
    template <bool kSteady, class Sink>
    void dispatch(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      if (mono) {
        if (pingPong) {
          filter ? run<true, true, true, kSteady>(inL, inR, begin, end, sink)
                 : run<true, true, false, kSteady>(inL, inR, begin, end, sink);
        } else {
          filter ? run<true, false, true, kSteady>(inL, inR, begin, end, sink)
                 : run<true, false, false, kSteady>(inL, inR, begin, end, sink);
        }
      } else if (pingPong) {
        filter ? run<false, true, true, kSteady>(inL, inR, begin, end, sink)
               : run<false, true, false, kSteady>(inL, inR, begin, end, sink);
      } else {
        filter ? run<false, false, true, kSteady>(inL, inR, begin, end, sink)
               : run<false, false, false, kSteady>(inL, inR, begin, end, sink);
      }
    }

    template <bool kMono, bool kPingPong, bool kFilter, bool kSteady, class Sink>
    void run(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      // The glide d <- d + 0.001 (target - d), carried as the distance to
      // the target: one multiplication per sample on the chain from sample
      // to sample instead of three operations.
      double distance = target - delay;
      StereoLanes h = hiCutState;
      StereoLanes l = lowCutState;
      const StereoLanes offset = {0.00001f, 0.00001f, 0.0f, 0.0f};
      const StereoLanes fb = allLanes(feedback);
      const StereoLanes ph = allLanes(hiCutPole);
      const StereoLanes ch = allLanes(hiCutComplement);
      const StereoLanes pl = allLanes(lowCutPole);
      const StereoLanes cl = allLanes(lowCutComplement);
      const StereoLanes wetLanes = allLanes(wet);
      const StereoLanes dryLanes = allLanes(dry);
      const StereoLanes gains = {leftGain, rightGain, 0.0f, 0.0f};
      delay::StereoDelayLine::Cursor ring(line);
      const auto steadyWhole = static_cast<int32_t>(target);
      const double steadyFraction = target - steadyWhole;
      for (int32_t i = begin; i < end; ++i) {
        StereoLanes ab;
        if constexpr (kMono) {
          ab = StereoLanes{inL[i] + inR[i], inL[i] + inR[i], 0.0f, 0.0f};
        } else if constexpr (kPingPong) {
          ab = StereoLanes{inL[i] + inR[i], 0.0f, 0.0f, 0.0f};
        } else {
          ab = StereoLanes{inL[i], inR[i], 0.0f, 0.0f};
        }
        ab += offset;
        StereoLanes y;
        if constexpr (kSteady) {
          y = ring.read(steadyWhole, steadyFraction);
        } else {
          distance *= 0.999;
          const double d = target - distance;
          const auto whole = static_cast<int32_t>(d);
          y = ring.read(whole, d - whole);
        }
        const StereoLanes crossed = __builtin_shufflevector(y, y, 1, 0, 2, 3);
        ring.write(held(ab + fb * (kPingPong ? crossed : y)));
        if constexpr (kFilter) {
          h = ch * y + ph * h;
          l = cl * h + pl * l;
          y = held(h - l);
        }
        const StereoLanes dryIn = kPingPong ? __builtin_shufflevector(ab, ab, 1, 0, 2, 3) : ab;
        sink(i, gains * (wetLanes * y + dryLanes * dryIn));
      }
      ring.finish();
      delay = target - distance;
      // Filter states that the (bounded) echoes cannot make non-finite; a
      // damaged state would otherwise stay for ever.
      hiCutState = held(h);
      lowCutState = held(l);
    }
  };

  // A jump asked for since the last run comes first; the switches are read
  // at the start of every run (a MIDI program change comes at a run's first
  // sample).
  Kernel startRun();

  // Read-only views for tests.
  double currentDelay() const { return delay_; }
  double delayTarget() const { return delayTarget_; }
  double tempo() const { return tempo_; }
  const delay::StereoDelayLine& line() const { return line_; }
  float feedback() const { return feedback_; }
  float leftGain() const { return leftGain_; }
  float rightGain() const { return rightGain_; }
  float dryGain() const { return dry_; }
  float wetGain() const { return wet_; }

 private:
  // Recomputes the targets from the live values (the exp and pow laws only
  // when their knob or the rate moved); all when force.
  void refreshTargets(bool force);
  void refreshDelayTarget();
  void applyPendingJump();

  // Hot state first.
  delay::StereoDelayLine line_;
  double delay_ = 0.0;
  double delayTarget_ = 0.0;
  StereoLanes hiCutState_ = {0.0f, 0.0f, 0.0f, 0.0f};
  StereoLanes lowCutState_ = {0.0f, 0.0f, 0.0f, 0.0f};
  float feedback_ = 0.0f;
  float hiCutPole_ = 0.0f;
  float hiCutComplement_ = 0.0f;
  float lowCutPole_ = 0.0f;
  float lowCutComplement_ = 0.0f;
  float wet_ = 0.0f;
  float dry_ = 0.0f;
  float leftGain_ = 0.0f;
  float rightGain_ = 0.0f;
  std::atomic<bool> jumpPending_{false};
  std::atomic<bool> targetsStale_{false};

  EffectContext context_;
  double tempo_;
  double longestDelay_ = 0.0;
  float feedbackTarget_ = 0.0f;
  float hiCutPoleTarget_ = 0.0f;
  float lowCutPoleTarget_ = 0.0f;
  float levelGainTarget_ = 0.0f;
  // The knob values and rate the exp and pow laws were computed from.
  float lawLowCut_ = -1.0f;
  float lawHiCut_ = -1.0f;
  float lawLevel_ = -1.0f;
  float lawRate_ = 0.0f;
};

}  // namespace vemo::effects
