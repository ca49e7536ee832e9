#include "effects/filter/filter_dsp.h"

#include <cmath>

#include "dsp/output_stage.h"

namespace vemo::effects {

using namespace filter;

namespace {

// The time information the grid reads; hosts fill what they can.
constexpr int32_t kAllTimeInfo = vst::kVstNanosValid | vst::kVstPpqPosValid | vst::kVstTempoValid |
                                 vst::kVstBarsValid | vst::kVstCyclePosValid |
                                 vst::kVstTimeSigValid | vst::kVstSmpteValid | vst::kVstClockValid;

// LFO to Q: the Q is multiplied by 4^(LFO output), i.e. the resonance control
// value moves by log100(4) = 0.30103 per unit of LFO output before smoothing.
// At LFO depth 1 the Q swings between a quarter and four times the knob's
// Q wherever the knob stands (a multiplicative law on the control value, as
// for the cutoff, would do nothing at the bottom of the knob and slam into
// the top elsewhere); the table clamps it to 0.1..9.99.
constexpr float kLfoQSpan = 0.30103f;

}  // namespace

FilterDsp::FilterDsp(const EffectContext& context)
    : filter_(context.sampleRate), context_(context) {
  refreshTargets(true);
  smoothingStep(false);
}

void FilterDsp::sampleRateChanged() { filter_.setSampleRate(context_.sampleRate); }

void FilterDsp::applyPendingJump() {
  if (!jumpPending_.exchange(false, std::memory_order_acquire)) return;
  refreshTargets(true);
  smoothingStep(false);
}

void FilterDsp::refreshTargets(bool force) {
  const LiveValues& live = context_.live;
  const float rate = context_.sampleRate;
  const bool rateChanged = force || rate != lawRate_;
  lawRate_ = rate;
  if (const float level = live[kLevel]; force || level != lawLevel_) {
    lawLevel_ = level;
    outputGainTarget_ = dsp::outputLevelGain(level);
  }
  const float attack = live[kEnvAttack];
  const float release = live[kEnvRelease];
  if (rateChanged || attack != lawAttack_ || release != lawRelease_) {
    lawAttack_ = attack;
    lawRelease_ = release;
    envelope_.setRates(FilterEnvelope::attackIncrement(attack, rate),
                       FilterEnvelope::releaseFactor(release, rate));
  }
  if (const float lfoRate = live[kLfoRate]; rateChanged || lfoRate != lawLfoRate_) {
    lawLfoRate_ = lfoRate;
    lfoIncrement_ = FilterLfo::increment(lfoRate, rate);
  }
  if (const float depth = live[kLfoDepth]; force || depth != lawLfoDepth_) {
    lawLfoDepth_ = depth;
    lfoDepth_ = FilterLfo::depth(depth);
  }
}

void FilterDsp::smoothingStep(bool gradual) {
  const LiveValues& live = context_.live;
  if (gradual && lawsMayHaveChanged_.load(std::memory_order_relaxed) &&
      lawsMayHaveChanged_.exchange(false, std::memory_order_acquire)) {
    refreshTargets(false);
  }

  // Tremolo from the LFO output of the previous step.
  float gain = outputGainTarget_;
  if (live[kLfoLevel] == 1.0f) gain *= 1.0f - (lfo_.output() + 1.0f) * 0.5f;
  output_.smooth(live[kMix], gain, gradual);

  lfo_.advance(lfoIncrement_, lfoDepth_, static_cast<int>(4.0f * live[kLfoWave]),
               live[kLfoSync] == 1.0f);

  float cutoff = live[kFilterFrequency];
  if (live[kLfoFrequency] == 1.0f) cutoff *= lfoCutoffFactor(3.0f * lfo_.output());
  float q = live[kFilterQ];
  if (live[kLfoQ] == 1.0f) q += kLfoQSpan * lfo_.output();
  filter_.smoothControls(cutoff, q, gradual);
  filter_.updateCoefficients(live[kFilterType],
                             (2.0f * live[kEnvDepth] - 1.0f) * envelope_.level());

  envelope_.advance();
}

float FilterDsp::lfoCutoffFactor(float exponent) {
  // 8^output; the LFO output often holds (sample and hold, square, a slow
  // rate), and then so does the factor.
  if (exponent != factorExponent_) {
    factorExponent_ = exponent;
    factor_ = std::exp2(exponent);
  }
  return factor_;
}

void FilterDsp::beginBlock(vst::AudioEffectX& host, int32_t frames) {
  if (jumpPending_.load(std::memory_order_acquire)) applyPendingJump();
  grid_.begin(host.getTimeInfo(kAllTimeInfo), frames, static_cast<int>(context_.live[kEnvStep]),
              context_.sampleRate);
  const int32_t light = triggerLight_.load(std::memory_order_relaxed);
  if (light > 0) triggerLight_.store(light - frames, std::memory_order_relaxed);
}

void FilterDsp::fireTriggers(int32_t sample) {
  const LiveValues& live = context_.live;
  for (int due = grid_.takeDue(sample); due > 0; --due) {
    envelope_.trigger();
    triggerLight_.store(kTriggerLightSamples, std::memory_order_relaxed);
    ++triggersFired_;
    if (live[kLfoSync] != 0.0f) lfo_.restart(live[kLfoWave] == 1.0f);
  }
}

}  // namespace vemo::effects
