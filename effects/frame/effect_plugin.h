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
//   void process(float inL, float inR, float& outL, float& outR);
//
// The constructor and sampleRateChanged run on the host's threads and may
// allocate. Everything else may run on the audio thread (a MIDI program change
// calls updateTargets there) and must not allocate, lock or block.
#pragma once

#include "common/flush_denormals.h"
#include "effects/frame/vemo_effect.h"

namespace vemo::effects {

// What the signal path may read of the frame.
struct EffectContext {
  const LiveValues& live;
  const float& sampleRate;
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

  void processReplacing(float** inputs, float** outputs, int32_t frames) override {
    ScopedFlushDenormals flushDenormals;
    dsp_.beginBlock(*this, frames);
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const bool midi = identity().receivesMidi;
    for (int32_t i = 0; i < frames; ++i) {
      dsp_.beforeSample(i);
      if (++smoothingCounter_ >= kSmoothingInterval) {
        smoothingCounter_ = 0;
        dsp_.smoothingStep(true);
      }
      if (midi) midi_.advanceSample([this](int program) { setProgram(program); });
      // Inputs are read before outputs are written: hosts may process in place.
      const float left = inL[i];
      const float right = inR[i];
      float resultL;
      float resultR;
      dsp_.process(left, right, resultL, resultR);
      peakLeft.follow(resultL);
      peakRight.follow(resultR);
      outL[i] = resultL;
      outR[i] = resultR;
    }
  }

 protected:
  void updateTargets() override { dsp_.updateTargets(); }
  void parameterChanged(int index) override { dsp_.parameterChanged(index); }
  void sampleRateChanged() override { dsp_.sampleRateChanged(); }

 private:
  Dsp dsp_;
  int smoothingCounter_ = 0;
};

}  // namespace vemo::effects
