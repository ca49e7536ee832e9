#include "drum/engine/equaliser_bank.h"

#include <algorithm>

#include "drum/engine/track_settings.h"

namespace vemo::drum {

bool EqUpdateQueue::push(const EqUpdate& update) {
  std::lock_guard<std::mutex> lock(producers_);
  const uint32_t write = write_.load(std::memory_order_relaxed);
  if (write - read_.load(std::memory_order_acquire) >= kMaxPending) return false;
  slots_[write & kSlotMask] = update;
  write_.store(write + 1, std::memory_order_release);
  return true;
}

namespace {

inline EqLanes lanes(float value) { return EqLanes{value, value, value, value}; }

inline bool anyLane(EqLaneMask m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
inline bool allLanes(EqLaneMask m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }

inline EqLanes magnitude(EqLanes x) { return (EqLanes)((EqLaneMask)x & 0x7fffffff); }

// Lane by lane: the wet amount rises toward the target (never falls), the
// input of exactly 0 is replaced, one biquadStep, then the wet mix. The
// order of every operation is that of the scalar code.
template <bool kEveryLane>
inline EqLanes stageStep(EqBandLanes& b, int pass, EqLanes x, EqLaneMask on, EqLanes& yOut,
                         EqLaneMask& rose) {
  const EqLanes before = b.wet[pass];
  const EqLanes gap = b.target - before;
  const EqLanes w = gap > lanes(1e-6f) ? before + lanes(0.01f) * gap : before;
  // (A wet amount can stop short of its target: its step rounds away.)
  const EqLaneMask rise = w != before;
  const EqLanes in = x == lanes(0.0f) ? lanes(dsp::kNonZeroInput) : x;
  const EqLanes x1 = b.x1[pass], x2 = b.x2[pass], y1 = b.y1[pass], y2 = b.y2[pass];
  EqLanes y = b.b0 * in + b.b1 * x1 + b.b2 * x2 - b.a1 * y1 - b.a2 * y2;
  y = magnitude(y) < lanes(dsp::kTinyOutput) ? lanes(0.0f) : y;
  const EqLanes out = y * w + (lanes(1.0f) - w) * in;
  if constexpr (kEveryLane) {
    b.wet[pass] = w;
    b.x2[pass] = x1;
    b.x1[pass] = in;
    b.y2[pass] = y1;
    b.y1[pass] = y;
    rose = rise;
  } else {
    b.wet[pass] = on ? w : b.wet[pass];
    b.x2[pass] = on ? x1 : x2;
    b.x1[pass] = on ? in : x1;
    b.y2[pass] = on ? y1 : y2;
    b.y1[pass] = on ? y : y1;
    rose = rise & on;
  }
  yOut = y;
  return out;
}

// Runs the six stages of the listed groups, the groups interleaved stage by
// stage; records every stage output for the resting watch.
template <bool kEveryLane>
inline void runCascades(EqTrackGroup* const* groups, int count, EqLanes* x, const EqLaneMask* on,
                        EqLanes (*y)[kEqStages], EqLaneMask* rose) {
  for (int band = 0; band < kEqBands; ++band) {
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 0; k < count; ++k) {
        EqLaneMask r;
        x[k] = stageStep<kEveryLane>(groups[k]->band[band], pass, x[k], on[k],
                                     y[k][2 * band + pass], r);
        rose[k] |= r;
      }
    }
  }
}

}  // namespace

void EqualiserBank::processTracks(int trackCount, const float* eqActive, float* chain) {
  const int groupCount = (std::clamp(trackCount, 0, kMaxTracks) + kEqLanes - 1) / kEqLanes;
  EqTrackGroup* running[kEqGroups];
  int runningIndex[kEqGroups];
  EqLanes x[kEqGroups];
  EqLanes input[kEqGroups];
  EqLaneMask on[kEqGroups];
  EqLaneMask zeroIn[kEqGroups];
  int count = 0;
  bool everyLane = true;
  for (int g = 0; g < groupCount; ++g) {
    EqTrackGroup& group = groups_[g];
    EqLanes active, in;
    for (int k = 0; k < kEqLanes; ++k) {
      const int t = kEqLanes * g + k;
      active[k] = t < trackCount ? eqActive[t] : 0.0f;
      in[k] = t < trackCount ? chain[t] : 0.0f;
    }
    const EqLaneMask laneOn = active != lanes(0.0f);
    if (!anyLane(laneOn)) continue;
    // The target of each band is the track's eqActive; a lane whose target
    // moves starts its resting stretch again.
    const EqLaneMask sameTarget = active == group.band[0].target;
    for (EqBandLanes& b : group.band) b.target = laneOn ? active : b.target;
    const EqLaneMask silent = in == lanes(0.0f);
    group.quietSamples = laneOn & ~sameTarget ? EqLaneMask{} : group.quietSamples;
    // Every lane in use rests on a 0 input: the last outputs stand.
    const EqLaneMask resting = group.quietSamples >= kEqRestSamples;
    if (allLanes(~laneOn | (resting & silent))) {
      const EqLanes out = laneOn ? group.lastOutput : in;
      for (int k = 0; k < kEqLanes; ++k) {
        if (kEqLanes * g + k < trackCount) chain[kEqLanes * g + k] = out[k];
      }
      continue;
    }
    everyLane = everyLane && allLanes(laneOn);
    running[count] = &group;
    runningIndex[count] = g;
    x[count] = in;
    input[count] = in;
    on[count] = laneOn;
    zeroIn[count] = silent & laneOn;
    ++count;
  }
  if (count == 0) return;

  EqLanes y[kEqGroups][kEqStages];
  EqLaneMask rose[kEqGroups] = {};
  if (everyLane) {
    runCascades<true>(running, count, x, on, y, rose);
  } else {
    runCascades<false>(running, count, x, on, y, rose);
  }

  for (int k = 0; k < count; ++k) {
    EqTrackGroup& group = *running[k];
    group.lastOutput = on[k] ? x[k] : group.lastOutput;
    const EqLanes out = on[k] ? x[k] : input[k];
    for (int lane = 0; lane < kEqLanes; ++lane) {
      const int t = kEqLanes * runningIndex[k] + lane;
      if (t < trackCount) chain[t] = out[lane];
    }
    // The resting watch, only while some lane has a 0 input.
    if (!anyLane(zeroIn[k])) {
      group.quietSamples = EqLaneMask{};
      continue;
    }
    EqLaneMask moved = rose[k];
    for (int s = 0; s < kEqStages; ++s) {
      group.lowest[s] = y[k][s] < group.lowest[s] ? y[k][s] : group.lowest[s];
      group.highest[s] = y[k][s] > group.highest[s] ? y[k][s] : group.highest[s];
      moved |= ~(group.highest[s] - group.lowest[s] <= lanes(kEqRestRange));
    }
    const EqLaneMask stretchGoesOn = zeroIn[k] & ~moved & (group.quietSamples > 0);
    const EqLaneMask first = zeroIn[k] & ~stretchGoesOn;
    for (int s = 0; s < kEqStages; ++s) {
      group.lowest[s] = stretchGoesOn ? group.lowest[s] : y[k][s];
      group.highest[s] = stretchGoesOn ? group.highest[s] : y[k][s];
    }
    const EqLaneMask quiet = group.quietSamples;
    const EqLaneMask counted = quiet < kEqRestSamples ? quiet + 1 : quiet;
    group.quietSamples = stretchGoesOn ? counted : first ? EqLaneMask{1, 1, 1, 1} : EqLaneMask{};
  }
}

float EqualiserBank::processTrack(int track, float eqActive, float x) {
  float chain[kMaxTracks] = {};
  float active[kMaxTracks] = {};
  chain[track] = x;
  active[track] = eqActive;
  processTracks(kMaxTracks, active, chain);
  return chain[track];
}

bool EqualiserBank::trackResting(int track) const {
  return groups_[track / kEqLanes].quietSamples[track % kEqLanes] >= kEqRestSamples;
}

EqBand EqualiserBank::trackBand(int track, int band) const {
  const EqBandLanes& b = groups_[track / kEqLanes].band[band];
  const int k = track % kEqLanes;
  EqBand record;
  record.coefficients = BiquadCoefficients{b.b0[k], b.b1[k], b.b2[k], b.a1[k], b.a2[k]};
  for (int pass = 0; pass < 2; ++pass) {
    record.state[pass] = BiquadState{b.x1[pass][k], b.x2[pass][k], b.y1[pass][k], b.y2[pass][k]};
    record.wet[pass] = b.wet[pass][k];
  }
  record.target = b.target[k];
  return record;
}

void EqualiserBank::wakeTrack(int track) {
  groups_[track / kEqLanes].quietSamples[track % kEqLanes] = 0;
}

void EqualiserBank::setTrackCoefficients(int track, int band, const BiquadCoefficients& c) {
  EqBandLanes& b = groups_[track / kEqLanes].band[band];
  const int k = track % kEqLanes;
  b.b0[k] = c.b0;
  b.b1[k] = c.b1;
  b.b2[k] = c.b2;
  b.a1[k] = c.a1;
  b.a2[k] = c.a2;
  wakeTrack(track);
}

void EqualiserBank::processMaster(float masterOn, float* left, float* right, int32_t frames) {
  for (EqBand& band : master_) {
    if (masterOn == 0.0f && !(band.wet[0] > 1e-6f)) continue;
    float* channels[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
      float* samples = channels[c];
      float& w = band.wet[c];
      BiquadState& state = band.state[c];
      for (int32_t i = 0; i < frames; ++i) {
        w += 0.01f * (masterOn - w);
        const float x = nonZeroInput(samples[i]);
        const float y = biquadStep(band.coefficients, state, x);
        samples[i] = y * w + (1.0f - w) * x;
      }
    }
  }
}

void EqualiserBank::applyPending(int trackCount) {
  queue_.drain([&](const EqUpdate& update) {
    if (update.band < 0 || update.band >= kEqBands) return;
    if (update.track >= 0 && update.track < trackCount && update.track < kMaxTracks) {
      setTrackCoefficients(update.track, update.band, update.coefficients);
    } else {
      master_[update.band].coefficients = update.coefficients;
    }
  });
}

bool EqualiserBank::queueBand(int track, int band, const EqSettings& settings, float sampleRate) {
  if (band < 0 || band >= kEqBands) return false;
  EqUpdate update;
  update.band = static_cast<int16_t>(band);
  update.track = static_cast<int16_t>(track);
  update.coefficients = equaliserCoefficients(band, settings.frequency[band], settings.q[band],
                                              settings.gain[band], sampleRate);
  return queue_.push(update);
}

void EqualiserBank::resetTrack(int track) {
  const int k = track % kEqLanes;
  EqTrackGroup& group = groups_[track / kEqLanes];
  for (EqBandLanes& b : group.band) {
    for (EqLanes* field : {&b.b0, &b.b1, &b.b2, &b.a1, &b.a2, &b.target}) (*field)[k] = 0.0f;
    for (int pass = 0; pass < 2; ++pass) {
      for (EqLanes* field : {&b.x1[pass], &b.x2[pass], &b.y1[pass], &b.y2[pass], &b.wet[pass]}) {
        (*field)[k] = 0.0f;
      }
    }
  }
  group.lastOutput[k] = 0.0f;
  wakeTrack(track);
}

void EqualiserBank::resetMaster() {
  for (EqBand& band : master_) band = EqBand{};
  queue_.drain([](const EqUpdate&) {});
}

void EqualiserBank::applyBandNow(int track, int band, const EqSettings& settings,
                                 float sampleRate) {
  if (band < 0 || band >= kEqBands) return;
  const BiquadCoefficients c = equaliserCoefficients(
      band, settings.frequency[band], settings.q[band], settings.gain[band], sampleRate);
  if (track >= 0 && track < kMaxTracks) {
    setTrackCoefficients(track, band, c);
  } else {
    master_[band].coefficients = c;
  }
}

}  // namespace vemo::drum
