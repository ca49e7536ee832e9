// The render loop of an effect: the frame's per-sample skeleton around the
// effect's own signal path. Dsp is the effect's processing class:
//
//   explicit Dsp(const EffectContext& context);  // builds its tables for the rate
//   void sampleRateChanged();             // rebuild what depends on the rate
//   void updateTargets();                 // targets from live values and rate, then jump
//   void parameterChanged(int index);     // side effects of one new value
//   void smoothingStep(bool gradual);     // k = 0.01 when gradual, else 1
//   void beginBlock(vst::AudioEffectX& host, int32_t frames);  // before the sample loop
//   void beforeSample(int32_t i);         // work in front of the skeleton's steps
//
// optionally endBlock() (after the sample loop: publish what the editor
// reads) and
//
//   int32_t latencySamples() const;       // output delay for the live values and
//                                         // rate (the host's initial delay)
//
// and its signal path in one of two forms. Either per sample:
//
//   void process(float inL, float inR, float& outL, float& outR);
//
// or, for a path that runs faster with its state in registers, over runs of
// samples between the skeleton's steps:
//
//   int32_t nextBeforeSample() const;     // the next sample where beforeSample
//                                         // has work, or -1 for none this block
//   Kernel startRun();                    // the signal path for one run
//   template <class Sink>                 // samples begin..end - 1, in order:
//   void Kernel::render(const float* inL, const float* inR, int32_t begin, int32_t end, Sink&
//   sink);
//
// where render hands each sample's output to sink(i, out) (an OutputSink:
// meters and output buffers), lane 0 left and lane 1 right. It must read the
// inputs of a sample before handing over its output (hosts may process in
// place) and may read ahead within the run.
//
// A run never contains a skeleton step after its first sample, so what a
// step changes (live values, targets, a program change by MIDI) is in force
// when startRun is called, exactly as for a per-sample process(). The
// smoothing step due at the sample after a run may be taken between
// startRun and render (see processReplacing), so the kernel holds copies of
// the values a smoothing step sets (coefficients, gains) and refers to the
// state only the path itself changes (filter histories and the like).
//
// The constructor and sampleRateChanged run on the host's threads and may
// allocate. Everything else may run on the audio thread (a MIDI program change
// calls updateTargets there) and must not allocate, lock or block.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>

#include "dsp/denormals.h"
#include "effects/frame/vemo_effect.h"

namespace vemo::effects {

// What the signal path may read of the frame.
struct EffectContext {
  const LiveValues& live;
  const float& sampleRate;
};

// Where a run's outputs go: the meters and the host's output buffers. The
// render keeps the meters' peaks in registers for a block and stores them at
// its end; a decay the editor writes while a block renders is then
// overwritten, which costs the meter one of its 0.98 steps at most.
struct OutputSink {
  float* outL;
  float* outR;
  StereoLanes peaks;

  void operator()(int32_t i, StereoLanes out) {
    peaks = PeakFollower::follow(peaks, out);
    outL[i] = out[0];
    outR[i] = out[1];
  }
};

// A Dsp that renders runs of samples through a kernel (see above).
template <class Dsp>
concept RendersRuns = requires(Dsp& dsp, const Dsp& constDsp, OutputSink& sink) {
  { constDsp.nextBeforeSample() } -> std::convertible_to<int32_t>;
  dsp.startRun().render(static_cast<const float*>(nullptr), static_cast<const float*>(nullptr), 0,
                        0, sink);
};

template <class Dsp>
class EffectPlugin : public VemoEffect {
 public:
  static constexpr int kSmoothingInterval = 16;

  EffectPlugin(vst::audioMasterCallback host, const EffectIdentity& identity,
               os::SettingsStore* settings)
      : VemoEffect(host, identity), dsp_(EffectContext{liveValues(), sampleRate}) {
    updateTargets();
    finishConstruction(settings);
  }

  Dsp& dsp() { return dsp_; }

  // Per sample, in this order: the Dsp's beforeSample, the smoothing step
  // every 16th sample, the MIDI events due, the signal path, the meters and
  // the output. The steps come due only at some samples: the loop runs them
  // at a sample where one is due and renders that sample and the following
  // ones up to the next due step as one run.
  //
  // Without both output channels there is nothing to write: the call does
  // nothing. A missing input array or channel is heard as silence (the
  // block is then rendered in pieces of kSilenceFrames from a zero buffer).
  void processReplacing(float** inputs, float** outputs, int32_t frames) override {
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr || frames <= 0) return;
    const float* inL = inputs != nullptr ? inputs[0] : nullptr;
    const float* inR = inputs != nullptr ? inputs[1] : nullptr;
    if (inL != nullptr && inR != nullptr) {
      renderBlock(inL, inR, outputs[0], outputs[1], frames);
      return;
    }
    static const float kSilence[kSilenceFrames] = {};
    for (int32_t done = 0; done < frames; done += kSilenceFrames) {
      const int32_t length = std::min(frames - done, kSilenceFrames);
      renderBlock(inL != nullptr ? inL + done : kSilence, inR != nullptr ? inR + done : kSilence,
                  outputs[0] + done, outputs[1] + done, length);
    }
  }

 private:
  static constexpr int32_t kSilenceFrames = 1024;

  void renderBlock(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) {
    dsp::ScopedFlushDenormals flushDenormals;
    setRendering(true);
    applyDeferredProgramChange();
    dsp_.beginBlock(*this, frames);
    OutputSink sink{outL, outR, {peakLeft.value(), peakRight.value(), 0.0f, 0.0f}};
    const bool midi = identity().receivesMidi;
    bool stepTaken = false;  // the smoothing step due at sample i was taken ahead
    for (int32_t i = 0; i < frames;) {
      dsp_.beforeSample(i);
      if (++smoothingCounter_ >= kSmoothingInterval) {
        smoothingCounter_ = 0;
        if (!stepTaken) dsp_.smoothingStep(true);
      }
      // An idle queue (the ring empty, nothing waiting) has nothing to do at
      // any sample; otherwise events are moved and counted down per sample.
      const bool midiWaiting = midi && !midi_.idle();
      if (midiWaiting)
        midi_.advanceSample([this](int program) { programChangeFromRender(program); });

      const int32_t nextStep = i + kSmoothingInterval - smoothingCounter_;
      int32_t end = std::min(frames, nextStep);
      if (midiWaiting) end = i + 1;
      const int32_t nextBefore = nextBeforeSample(i);
      if (nextBefore > i && nextBefore < end) end = nextBefore;
      smoothingCounter_ += end - i - 1;  // the samples after i count toward the next step
      // When the run ends at a smoothing step within the block and
      // beforeSample has no work there, that step is the first thing due
      // after the run, and nothing in the run changes what it reads: it can
      // be taken before the run's samples (which render from the kernel's
      // copy), so that its latency overlaps theirs instead of holding up the
      // next run.
      stepTaken = RendersRuns<Dsp> && end == nextStep && end < frames && nextBefore != end;
      renderRun(inL, inR, i, end, stepTaken, sink);
      i = end;
    }
    peakLeft.set(sink.peaks[0]);
    peakRight.set(sink.peaks[1]);
    if constexpr (requires { dsp_.endBlock(); }) dsp_.endBlock();
    setRendering(false);
  }

 protected:
  void updateTargets() override { dsp_.updateTargets(); }
  void parameterChanged(int index) override { dsp_.parameterChanged(index); }
  void sampleRateChanged() override { dsp_.sampleRateChanged(); }
  int32_t latencySamples() const override {
    if constexpr (requires { dsp_.latencySamples(); }) {
      return dsp_.latencySamples();
    } else {
      return 0;
    }
  }

 private:
  int32_t nextBeforeSample(int32_t i) const {
    if constexpr (RendersRuns<Dsp>) {
      return dsp_.nextBeforeSample();
    } else {
      return i + 1;  // beforeSample may have work at any sample
    }
  }

  // Samples begin..end - 1, no skeleton step due after begin. With stepAhead
  // the smoothing step due at sample end is taken once the kernel holds its
  // copies.
  void renderRun(const float* inL, const float* inR, int32_t begin, int32_t end, bool stepAhead,
                 OutputSink& sink) {
    if constexpr (RendersRuns<Dsp>) {
      auto kernel = dsp_.startRun();
      if (stepAhead) dsp_.smoothingStep(true);
      OutputSink local = sink;  // in registers for the run
      kernel.render(inL, inR, begin, end, local);
      sink = local;
    } else {
      for (int32_t i = begin; i < end; ++i) {
        float outL;
        float outR;
        dsp_.process(inL[i], inR[i], outL, outR);
        sink(i, StereoLanes{outL, outR, 0.0f, 0.0f});
      }
    }
  }

  Dsp dsp_;
  int smoothingCounter_ = 0;
};

}  // namespace vemo::effects
