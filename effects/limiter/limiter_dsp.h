// VemoLimiter's signal path, each channel on its own: the input raised by
// the pre-gain, delayed by the lookahead, and divided by a fast-attack peak
// envelope of the undelayed signal whenever that envelope exceeds full
// scale, then trimmed to the ceiling. Where the envelope has not yet caught
// a peak when it leaves the delay, the divisor is the peak itself, so no
// sample ever passes the ceiling and nothing is clipped.
//
// Threads: the render owns all processing state and reads the live values
// before each run of samples when parameterChanged or updateTargets flagged
// a change (there is no smoothing: changes act at once). For the editor's
// gain meter it publishes the envelopes' peak followers at the end of every
// block (meters()).
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/denormals.h"
#include "dsp/peak_follower.h"
#include "effects/frame/effect_plugin.h"
#include "effects/limiter/limiter_laws.h"
#include "effects/limiter/limiter_parameters.h"

namespace vemo::effects {

// What the limiter's gain meter reads: peak followers of the two envelopes
// (1 = full scale; above 1 the limiter divides). The render writes them at
// the end of each block and the editor decays them.
struct LimiterMeters {
  dsp::PeakFollower left;
  dsp::PeakFollower right;
};

class LimiterDsp {
 public:
  explicit LimiterDsp(const EffectContext& context);

  void sampleRateChanged() { lawsMayHaveChanged_.store(true, std::memory_order_release); }
  void updateTargets() { lawsMayHaveChanged_.store(true, std::memory_order_release); }
  void parameterChanged(int /*index*/) {
    lawsMayHaveChanged_.store(true, std::memory_order_release);
  }
  void smoothingStep(bool /*gradual*/) {}
  void beginBlock(vst::AudioEffectX& /*host*/, int32_t /*frames*/);
  void endBlock();
  void beforeSample(int32_t /*i*/) {}
  int32_t nextBeforeSample() const { return -1; }

  // The lookahead: the output's delay (host thread).
  int32_t latencySamples() const { return limiter::lookaheadSamples(context_.sampleRate); }

  struct PathState {
    StereoLanes ring[limiter::kRingLength] = {};
    uint32_t write = 0;
    StereoLanes envelope = {};
    StereoLanes meter = {};
  };

  struct Kernel {
    float preGain;
    float release;
    uint32_t lookahead;
    PathState& state;

    template <class Sink>
    void render(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      constexpr uint32_t kMask = limiter::kRingLength - 1;
      const StereoLanes gain = allLanes(preGain);
      const StereoLanes rise = allLanes(1.0f - limiter::kAttack);
      const StereoLanes fall = allLanes(1.0f - release);
      const StereoLanes one = allLanes(1.0f);
      const StereoLanes ceiling = allLanes(limiter::kCeiling);
      StereoLanes envelope = state.envelope;
      StereoLanes meter = state.meter;
      uint32_t write = state.write;
      for (int32_t i = begin; i < end; ++i) {
        const StereoLanes x = gain * StereoLanes{inL[i], inR[i], 0.0f, 0.0f};
        state.ring[write] = x;
        const StereoLanes d = state.ring[(write - lookahead) & kMask];
        write = (write + 1) & kMask;
        const StereoLanes level = dsp::laneMagnitude(x);
        // e + k (|x| - e): k = 1 - attack when rising, 1 - release when falling.
        envelope += (envelope < level ? rise : fall) * (level - envelope);
        // At or below 1e-10 the envelope is 0 (NaN too): it never decays
        // through denormals.
        envelope = dsp::zeroAtOrBelowTiny(envelope);
        const StereoLanes peak = dsp::laneMagnitude(d);
        StereoLanes divisor = envelope > peak ? envelope : peak;
        divisor = divisor > one ? divisor : one;
        meter = dsp::PeakFollower::follow(meter, envelope);
        sink(i, d / divisor * ceiling);  // |d / divisor| <= 1 exactly
      }
      state.envelope = envelope;
      state.meter = meter;
      state.write = write;
    }
  };

  Kernel startRun() {
    if (lawsMayHaveChanged_.load(std::memory_order_acquire)) [[unlikely]]
      refreshLaws();
    return {preGain_, release_, static_cast<uint32_t>(lookahead_), state_};
  }

  const LimiterMeters& meters() const { return meters_; }
  LimiterMeters& meters() { return meters_; }

  // Read-only views of the processing state (tests).
  float preGain() const { return preGain_; }
  float release() const { return release_; }
  int32_t lookahead() const { return lookahead_; }
  StereoLanes envelope() const { return state_.envelope; }

 private:
  void refreshLaws();

  PathState state_;
  float preGain_ = 1.0f;
  float release_ = 0.0f;
  int32_t lookahead_ = 0;
  std::atomic<bool> lawsMayHaveChanged_{false};

  EffectContext context_;
  LimiterMeters meters_;
};

}  // namespace vemo::effects
