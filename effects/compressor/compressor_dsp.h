// VemoCompressor's signal path: a stereo-linked compressor whose RMS
// detector (40 samples of the mid signal) drives an attack/release envelope;
// the envelope's level on the static curve (threshold, ratio, soft knee)
// gives the gain applied to the audio delayed by the lookahead, then the
// make-up that compensates the threshold and the fixed trim.
//
// Threads: the render owns all processing state. Parameter changes reach it
// through the frame's live values: parameterChanged flags that the laws may
// have moved and the render recomputes them before its next run of samples
// (threshold, ratio, knee and make-up are then approached by the smoothing
// steps; attack, release and lookahead are in force at once). updateTargets,
// which a host may call from its own thread, only asks for a jump that the
// render performs before its next run. The lookahead ring is sized for the
// rate in sampleRateChanged, on the host's thread.
//
// For the editor, the render publishes at the end of every block what the
// reduction light and the curve display show (meters()).
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "effects/compressor/compressor_laws.h"
#include "effects/compressor/compressor_parameters.h"
#include "effects/compressor/level_math.h"
#include "effects/frame/effect_plugin.h"

namespace vemo::effects {

// What the compressor's editor reads: written by the render at the end of
// each block, read (and the reduction flag decayed) by the editor.
struct CompressorMeters {
  // The smoothed threshold (dB), ratio and knee (dB) in force: the curve.
  std::atomic<float> threshold{-60.0f};
  std::atomic<float> ratio{1.0f};
  std::atomic<float> knee{0.0f};
  // 1.0 when the block reduced the gain, else 0.
  std::atomic<float> reductionFlag{0.0f};
  // The deepest gain reduction of the block, in the effect's dB (>= 0).
  std::atomic<float> reductionDb{0.0f};
  // The detector's level at the end of the block, in dB (the curve's dot).
  std::atomic<float> detectorLevel{-100.0f};
  // Blocks published so far: the editor sees whether the render runs.
  std::atomic<uint32_t> blocks{0};
};

class CompressorDsp {
 public:
  // The RMS detector's window, in samples.
  static constexpr int kDetectorWindow = 40;
  // Added to the mid signal in the detector only, so its level never sinks
  // to 0 (it never reaches the output).
  static constexpr float kDetectorOffset = 0.00001f;
  static constexpr float kEnvelopeFloor = 0.00001f;

  explicit CompressorDsp(const EffectContext& context);

  void sampleRateChanged();
  void updateTargets() { jumpPending_.store(true, std::memory_order_release); }
  void parameterChanged(int /*index*/) {
    lawsMayHaveChanged_.store(true, std::memory_order_release);
  }
  void smoothingStep(bool gradual);
  void beginBlock(vst::AudioEffectX& /*host*/, int32_t /*frames*/);
  void endBlock();
  void beforeSample(int32_t /*i*/) {}
  int32_t nextBeforeSample() const { return -1; }

  // The lookahead in samples for the live value and rate: the output's
  // delay, which the frame reports as the initial delay (host thread).
  int32_t latencySamples() const;

  // The audio path's state, kept between runs.
  struct PathState {
    float* ringL = nullptr;  // input history, sized for the rate
    float* ringR = nullptr;
    uint32_t mask = 0;  // ring length - 1 (a power of two)
    uint32_t write = 0;
    float squares[64] = {};  // the detector's last squared mid samples
    uint32_t square = 0;     // where the next one goes
    double sum = 0.0;        // of the last kDetectorWindow squares
    float envelope = 0.0f;
    // This block: did the gain fall below 1, and how low.
    bool reduced = false;
    float lowestGain = 1.0f;
  };

  // The root of a value known not to be negative, without the library's
  // error path (which keeps registers spilled around a call).
  static float squareRoot(float x) {
#if defined(__SSE__) || defined(__x86_64__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
#else
    return std::sqrt(x);
#endif
  }

  // What a smoothing step sets, copied into each run.
  struct Shape {
    compressor::CurveShape curve;
    float kneeStart = 0.0f;   // 2^((T - K) / 6): below it no reduction
    float outputGain = 1.0f;  // make-up times the trim
  };

  struct Kernel {
    Shape shape;
    float attack;
    float release;
    uint32_t lookahead;
    PathState& state;

    template <class Sink>
    void render(const float* inL, const float* inR, int32_t begin, int32_t end, Sink& sink) {
      // The scalars in registers for the run; the rings stay where they are.
      float* const ringL = state.ringL;
      float* const ringR = state.ringR;
      float* const squares = state.squares;
      const uint32_t mask = state.mask;
      uint32_t write = state.write;
      uint32_t square = state.square;
      double sum = state.sum;
      float envelope = state.envelope;
      bool reduced = state.reduced;
      float lowestGain = state.lowestGain;
      const Shape sh = shape;
      const float riseRms = 1.0f - attack;
      const float fallRms = 1.0f - release;
      for (int32_t i = begin; i < end; ++i) {
        const float xl = inL[i];
        const float xr = inR[i];
        ringL[write] = xl;
        ringR[write] = xr;
        const float mid = 0.5f * xl + 0.5f * xr + kDetectorOffset;
        const float squared = mid * mid;
        sum += static_cast<double>(squared) -
               static_cast<double>(squares[(square - kDetectorWindow) & 63u]);
        squares[square & 63u] = squared;
        ++square;
        // Rounding can leave the running sum a hair below 0; the root of it
        // would freeze the envelope at NaN.
        sum = sum > 0.0 ? sum : 0.0;
        const float rms = squareRoot(static_cast<float>(sum) * (1.0f / kDetectorWindow));
        // rms (1 - c) + c envelope with c the attack or the release: both
        // are worked out and one is kept, which keeps the compare off the
        // path from one sample's envelope to the next.
        const float rising = attack * envelope + riseRms * rms;
        const float falling = release * envelope + fallRms * rms;
        const float next = envelope < rms ? rising : falling;
        envelope = next > kEnvelopeFloor ? next : kEnvelopeFloor;  // NaN too
        const uint32_t read = (write - lookahead) & mask;
        float gain = sh.outputGain;
        if (envelope > sh.kneeStart) {
          const float level = 6.0f * compressor::fastLog2(envelope);
          const float g =
              compressor::fastExp2(compressor::curveReduction(level, sh.curve) * (-1.0f / 6.0f));
          reduced |= g < 1.0f;
          lowestGain = g < lowestGain ? g : lowestGain;
          gain *= g;
        }
        sink(i, StereoLanes{ringL[read] * gain, ringR[read] * gain, 0.0f, 0.0f});
        write = (write + 1) & mask;
      }
      state.write = write;
      state.square = square;
      state.sum = sum;
      state.envelope = envelope;
      state.reduced = reduced;
      state.lowestGain = lowestGain;
    }
  };

  // A jump asked for since the last run (a program change) comes first,
  // then laws whose knobs moved.
  Kernel startRun() {
    if (jumpPending_.load(std::memory_order_acquire)) [[unlikely]]
      applyPendingJump();
    if (lawsMayHaveChanged_.load(std::memory_order_relaxed)) [[unlikely]]
      refreshLaws();
    return {shape_, attack_, release_, static_cast<uint32_t>(lookahead_), state_};
  }

  const CompressorMeters& meters() const { return meters_; }
  CompressorMeters& meters() { return meters_; }

  // Read-only views of the processing state (tests).
  const Shape& shape() const { return shape_; }
  float makeup() const { return makeup_; }
  int32_t lookahead() const { return lookahead_; }
  float envelope() const { return state_.envelope; }
  double detectorSum() const { return state_.sum; }
  size_t ringLength() const { return ringL_.size(); }

 private:
  void applyPendingJump();
  void refreshLaws();
  // The derived values of the smoothed threshold, ratio, knee and make-up.
  void deriveShape();

  // Hot state first.
  PathState state_;
  Shape shape_;
  float attack_ = 0.0f;
  float release_ = 0.0f;
  int32_t lookahead_ = 0;
  std::atomic<bool> jumpPending_{false};
  std::atomic<bool> lawsMayHaveChanged_{false};

  // Smoothed values and their targets.
  float threshold_ = -60.0f, thresholdTarget_ = -60.0f;
  float ratio_ = 1.0f, ratioTarget_ = 1.0f;
  float knee_ = 0.0f, kneeTarget_ = 0.0f;
  float makeup_ = 1.0f, makeupTarget_ = 1.0f;
  bool settled_ = false;

  EffectContext context_;
  std::vector<float> ringL_;
  std::vector<float> ringR_;
  CompressorMeters meters_;
};

}  // namespace vemo::effects
