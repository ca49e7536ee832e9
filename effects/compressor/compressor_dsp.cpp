#include "effects/compressor/compressor_dsp.h"

#include <algorithm>

#include "dsp/smoothing.h"

namespace vemo::effects {

using namespace compressor;

namespace {

// One smoothing step (steps of 1e-6 or less are skipped); answers whether
// the value is still on its way.
bool approach(float& value, float target, bool gradual) {
  if (!gradual) {
    value = target;
    return false;
  }
  dsp::smoothTowardSkippingTiny(value, target, dsp::kControlSmoothing);
  return std::fabs(target - value) > 1e-6f;
}

// The ring length for a rate: a power of two holding the longest lookahead
// and the sample being written.
size_t ringLengthFor(float rate) {
  const auto longest = static_cast<size_t>(std::max(lookaheadSamples(1.0f, rate), 0));
  size_t length = 64;
  while (length < longest + 1) length *= 2;
  return length;
}

}  // namespace

CompressorDsp::CompressorDsp(const EffectContext& context) : context_(context) {
  sampleRateChanged();
  refreshLaws();
  smoothingStep(false);
}

void CompressorDsp::sampleRateChanged() {
  const size_t length = ringLengthFor(context_.sampleRate);
  ringL_.assign(length, 0.0f);
  ringR_.assign(length, 0.0f);
  state_.ringL = ringL_.data();
  state_.ringR = ringR_.data();
  state_.mask = static_cast<uint32_t>(length - 1);
  state_.write = 0;
}

int32_t CompressorDsp::latencySamples() const {
  return std::clamp(lookaheadSamples(context_.live[kLookahead], context_.sampleRate), 0,
                    static_cast<int32_t>(ringL_.size()) - 1);
}

void CompressorDsp::refreshLaws() {
  lawsMayHaveChanged_.store(false, std::memory_order_relaxed);
  const LiveValues& live = context_.live;
  const float rate = context_.sampleRate;
  thresholdTarget_ = thresholdFor(live[kThreshold]);
  makeupTarget_ = makeupFor(live[kLevel], thresholdTarget_);
  ratioTarget_ = ratioFor(live[kRatio]);
  kneeTarget_ = kneeFor(live[kKnee]);
  attack_ = attackCoefficient(live[kAttack], rate);
  release_ = releaseCoefficient(live[kRelease], rate);
  lookahead_ =
      std::clamp(lookaheadSamples(live[kLookahead], rate), 0, static_cast<int32_t>(state_.mask));
  settled_ = false;
}

void CompressorDsp::applyPendingJump() {
  if (!jumpPending_.exchange(false, std::memory_order_acquire)) return;
  refreshLaws();
  smoothingStep(false);
}

void CompressorDsp::smoothingStep(bool gradual) {
  if (gradual && settled_) return;
  bool moving = approach(threshold_, thresholdTarget_, gradual);
  moving |= approach(ratio_, ratioTarget_, gradual);
  moving |= approach(knee_, kneeTarget_, gradual);
  moving |= approach(makeup_, makeupTarget_, gradual);
  settled_ = !moving;
  deriveShape();
}

// The knee's coefficient follows the smoothed ratio and knee, so a moving
// Knee or Ratio bends the curve smoothly.
void CompressorDsp::deriveShape() {
  shape_.curve = curveShape(threshold_, ratio_, knee_);
  shape_.kneeStart = std::exp2((threshold_ - knee_) / 6.0f);
  shape_.outputGain = makeup_ * kOutputTrim;
}

void CompressorDsp::beginBlock(vst::AudioEffectX& /*host*/, int32_t /*frames*/) {
  // The running sum starts each block afresh from the window's squares.
  double sum = 0.0;
  for (int j = 1; j <= kDetectorWindow; ++j) sum += state_.squares[(state_.square - j) & 63u];
  state_.sum = sum;
  state_.reduced = false;
  state_.lowestGain = 1.0f;
}

void CompressorDsp::endBlock() {
  meters_.threshold.store(threshold_, std::memory_order_relaxed);
  meters_.ratio.store(ratio_, std::memory_order_relaxed);
  meters_.knee.store(knee_, std::memory_order_relaxed);
  meters_.reductionFlag.store(state_.reduced ? 1.0f : 0.0f, std::memory_order_relaxed);
  meters_.reductionDb.store(-6.0f * std::log2(state_.lowestGain), std::memory_order_relaxed);
  meters_.detectorLevel.store(
      6.0f * std::log2(state_.envelope > 0.0f ? state_.envelope : kEnvelopeFloor),
      std::memory_order_relaxed);
  meters_.blocks.fetch_add(1, std::memory_order_release);
}

}  // namespace vemo::effects
