/*
 * Recomputes the limiter's pre-gain, release and lookahead from the live values and the rate when
 * a change is flagged. At each block's edges it moves the envelope meters between the render's
 * state and the peak followers the editor decays.
 */
#include "effects/limiter/limiter_dsp.h"

namespace vemo::effects {

using namespace limiter;

LimiterDsp::LimiterDsp(const EffectContext& context) : context_(context) { refreshLaws(); }

void LimiterDsp::refreshLaws() {
  // The flag is cleared before the reads, so a change flagged during them sets it again and is
  // picked up at the next run.
  lawsMayHaveChanged_.store(false, std::memory_order_relaxed);
  const float rate = context_.sampleRate;
  preGain_ = preGainFor(context_.live[kThreshold]);
  release_ = releaseCoefficient(context_.live[kRelease], rate);
  lookahead_ = lookaheadSamples(rate);
}

void LimiterDsp::beginBlock(vst::AudioEffectX& /*host*/, int32_t /*frames*/) {
  // The editor may have decayed the meters since the last block.
  state_.meter = StereoLanes{meters_.left.value(), meters_.right.value(), 0.0f, 0.0f};
}

void LimiterDsp::endBlock() {
  meters_.left.set(state_.meter[0]);
  meters_.right.set(state_.meter[1]);
}

}  // namespace vemo::effects
