// The signal path the flanger and the chorus share: per channel an
// interpolating delay line read at a delay swept by one triangle
// oscillator, the left channel at base * 2^(depth * phase) and the right at
// base / 2^(depth * phase), so the two sweep in opposite directions around
// the base delay; the flanger feeds each read back into its line. Then the
// dry/wet crossfade and the output level.
//
// Laws describes one effect:
//   enum indices kTime, kRate, kDepth, kMix, kLevel (and kFeedback when
//   kFeedsBack): where the knobs are in the parameter table;
//   static constexpr bool kFeedsBack;
//   static constexpr double kTimeRange: the base delay is
//     0.0005 * kTimeRange^Time seconds.
//
// Threads: the render owns the lines and the oscillator. The host's threads
// only raise flags (a jump to new targets, a restart of the sweep) that the
// render takes up at the start of its next run; the lines are sized on the
// host's threads, in sampleRateChanged, which hosts call while not rendering.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "dsp/interpolating_delay_line.h"
#include "dsp/output_stage.h"
#include "dsp/smoothing.h"
#include "dsp/stereo_lanes.h"
#include "effects/frame/effect_plugin.h"
#include "effects/swept_delay/triangle_oscillator.h"

namespace vemo::effects {

// A line's read held to +/-limit; NaN (from a NaN or infinite input that
// reached the line) reads as 0, so it cannot stay in a feedback loop.
inline StereoLanes bounded(StereoLanes y, StereoLanes limit) {
#if defined(__SSE__)
  const __m128 number = _mm_and_ps(static_cast<__m128>(y),
                                   _mm_cmpord_ps(static_cast<__m128>(y), static_cast<__m128>(y)));
  return static_cast<StereoLanes>(
      _mm_min_ps(_mm_max_ps(number, static_cast<__m128>(-limit)), static_cast<__m128>(limit)));
#else
  y = y == y ? y : StereoLanes{};
  y = y < limit ? y : limit;
  return y > -limit ? y : -limit;
#endif
}

template <class Laws>
class SweptDelayDsp {
 public:
  static constexpr double kShortestBaseSeconds = 0.0005;                    // Time 0
  static constexpr double kLongestBaseSeconds = 0.0005 * Laws::kTimeRange;  // Time 1
  // Depth 1 doubles the base delay at the top of the sweep.
  static constexpr double kLongestSweptSeconds = 2.0 * kLongestBaseSeconds;
  static constexpr float kReadLimit = 10.0f;
  static constexpr float kInputOffset = 0.00001f;
  // Lines are sized for rates up to this; above it the longest delays are
  // held to what the lines hold.
  static constexpr double kLargestSizedRate = 768000.0;

  explicit SweptDelayDsp(const EffectContext& context) : context_(context) {
    sampleRateChanged();
    applyPending();
  }

  // The base delay in samples for a Time value at a rate.
  static double baseDelayFor(float time, double sampleRate) {
    return kShortestBaseSeconds * std::pow(Laws::kTimeRange, static_cast<double>(time)) *
           sampleRate;
  }
  // The oscillator's frequency for a Rate value: 0.05 * 200^Rate Hz.
  static double sweepHzFor(float rate) { return 0.05 * std::pow(200.0, static_cast<double>(rate)); }

  // Host thread: each line holds the longest swept delay at this rate (a
  // ring of the same length keeps its samples).
  void sampleRateChanged() {
    const double rate = std::min(static_cast<double>(context_.sampleRate), kLargestSizedRate);
    // A little over the longest delay: the phase may pass +/-1 by less than
    // one increment.
    const double longest = kLongestSweptSeconds * rate * 1.001;
    for (dsp::InterpolatingDelayLine& line : lines_) line.reserve(longest);
  }

  void updateTargets() { jumpPending_.store(true, std::memory_order_release); }
  void parameterChanged(int index) {
    if (index == Laws::kRate) restartPending_.store(true, std::memory_order_release);
  }

  void smoothingStep(bool gradual) {
    const LiveValues& live = context_.live;
    if (const float time = live[Laws::kTime]; !gradual || time != lawTime_) {
      lawTime_ = time;
      baseDelayTarget_ = baseDelayFor(time, context_.sampleRate);
    }
    if (const float level = live[Laws::kLevel]; !gradual || level != lawLevel_) {
      lawLevel_ = level;
      gainTarget_ = dsp::outputLevelGain(level);
    }
    // The base delay is kept in double: at 192 kHz it reaches 57600
    // samples, where a float steps by 1/256 of a sample.
    baseDelay_ = gradual ? baseDelay_ + dsp::kControlSmoothing * (baseDelayTarget_ - baseDelay_)
                         : baseDelayTarget_;
    dsp::smoothOrJump(depth_, live[Laws::kDepth], gradual);
    if constexpr (Laws::kFeedsBack) dsp::smoothOrJump(feedback_, live[Laws::kFeedback], gradual);
    output_.smooth(live[Laws::kMix], gainTarget_, gradual);
  }

  void beginBlock(vst::AudioEffectX& /*host*/, int32_t /*frames*/) { applyPending(); }
  void beforeSample(int32_t /*i*/) {}
  int32_t nextBeforeSample() const { return -1; }

  // The signal path for a run of samples (see EffectPlugin): copies of the
  // smoothed values, the oscillator and the lines' rings, all held in
  // registers for the run and handed back at its end.
  //
  // The sweep factor 2^(depth * phase) is taken once per run; from sample to
  // sample the phase moves by +/-increment, so the factor (and its inverse,
  // for the right channel) moves by the constant ratio 2^(+/-depth *
  // increment), a multiplication instead of a power per sample.
  struct Kernel {
    TriangleOscillator& oscillator;
    dsp::InterpolatingDelayLine* lines;
    double baseDelay;
    float depth;
    float feedback;
    dsp::OutputStage output;

    template <class Sink>
    void render(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      TriangleOscillator sweep = oscillator;
      dsp::StereoDelayRings rings{lines[0].ring(), lines[1].ring()};
      const StereoLanes dryGain = allLanes(output.dry);
      const StereoLanes wetGain = allLanes(output.wet);
      const StereoLanes outputGain = allLanes(output.gain);
      const StereoLanes feedbackGain = allLanes(feedback);
      const StereoLanes offset = {kInputOffset, kInputOffset, 0.0f, 0.0f};
      const StereoLanes limit = allLanes(kReadLimit);
      const double depthValue = depth;
      const double factor = std::exp2(depthValue * sweep.phase());
      const double stepUp = std::exp2(depthValue * sweep.magnitude());
      const dsp::DelayPair rising = {stepUp, 1.0 / stepUp};  // left longer, right shorter
      const dsp::DelayPair falling = {rising[1], rising[0]};
      dsp::DelayPair sweepFactors = {factor, 1.0 / factor};
      dsp::DelayPair step = sweep.increment() > 0.0 ? rising : falling;
      const dsp::DelayPair base = {baseDelay, baseDelay};
      for (int32_t i = begin; i < end; ++i) {
        const StereoLanes x = StereoLanes{inL[i], inR[i], 0.0f, 0.0f} + offset;
        sweepFactors *= step;
        if (sweep.advance()) [[unlikely]]
          step = sweep.increment() > 0.0 ? rising : falling;
        const StereoLanes y = bounded(rings.read(base * sweepFactors), limit);
        if constexpr (Laws::kFeedsBack) {
          rings.write(x + feedbackGain * y);
        } else {
          rings.write(x);
        }
        sink(i, outputGain * (wetGain * y + dryGain * x));
      }
      oscillator = sweep;
      lines[0].ring().writeIndex = rings.left.writeIndex;
      lines[1].ring().writeIndex = rings.right.writeIndex;
    }
  };

  Kernel startRun() {
    applyPending();
    return {oscillator_, lines_, baseDelay_, depth_, feedback_, output_};
  }

  const TriangleOscillator& oscillator() const { return oscillator_; }
  const dsp::InterpolatingDelayLine& line(int channel) const { return lines_[channel]; }

 private:
  // A jump (program or rate change) puts every target in force and restarts
  // the sweep upward; a Rate change alone restarts the sweep.
  void applyPending() {
    const bool jump = jumpPending_.load(std::memory_order_relaxed) &&
                      jumpPending_.exchange(false, std::memory_order_acquire);
    const bool restart = restartPending_.load(std::memory_order_relaxed) &&
                         restartPending_.exchange(false, std::memory_order_acquire);
    if (jump) smoothingStep(false);
    if (jump || restart) {
      oscillator_.restartUpward(TriangleOscillator::incrementFor(
          sweepHzFor(context_.live[Laws::kRate]), context_.sampleRate));
    }
  }

  // Hot state first.
  TriangleOscillator oscillator_;
  dsp::InterpolatingDelayLine lines_[2];
  double baseDelay_ = 0.0;
  float depth_ = 0.0f;
  float feedback_ = 0.0f;
  dsp::OutputStage output_;
  std::atomic<bool> jumpPending_{true};
  std::atomic<bool> restartPending_{false};

  EffectContext context_;
  double baseDelayTarget_ = 0.0;
  float gainTarget_ = 1.0f;
  float lawTime_ = 0.0f;   // the Time value baseDelayTarget_ comes from
  float lawLevel_ = 0.0f;  // the Level value gainTarget_ comes from
};

}  // namespace vemo::effects
