#include "drum/engine/equaliser_bank.h"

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

void EqualiserBank::processTracks(const int* tracks, int count, const float* eqActive,
                                  float* chain) {
  for (int band = 0; band < kEqBands; ++band) {
    // The tracks whose band is on or still wet.
    EqBand* records[kMaxTracks];
    int order[kMaxTracks];
    int active = 0;
    for (int k = 0; k < count && k < kMaxTracks; ++k) {
      EqBand& record = tracks_[tracks[k]][band];
      record.target = eqActive[tracks[k]];
      if (record.target != 0.0f || record.wet[0] > 1e-6f) {
        records[active] = &record;
        order[active++] = tracks[k];
      }
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (int a = 0; a < active; ++a) {
        EqBand& record = *records[a];
        float& w = record.wet[pass];
        // The wet amount only ever rises toward its target.
        if (record.target - w > 1e-6f) w += 0.01f * (record.target - w);
        const float x = nonZeroInput(chain[order[a]]);
        const float y = biquadStep(record.coefficients, record.state[pass], x);
        chain[order[a]] = y * w + (1.0f - w) * x;
      }
    }
  }
}

float EqualiserBank::processTrack(int track, float eqActive, float x) {
  float chain[kMaxTracks] = {};
  float active[kMaxTracks] = {};
  chain[track] = x;
  active[track] = eqActive;
  processTracks(&track, 1, active, chain);
  return chain[track];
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
    EqBand& band = update.track >= 0 && update.track < trackCount
                       ? tracks_[update.track][update.band]
                       : master_[update.band];
    band.coefficients = update.coefficients;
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
  for (EqBand& band : tracks_[track]) band = EqBand{};
}

void EqualiserBank::resetMaster() {
  for (EqBand& band : master_) band = EqBand{};
  queue_.drain([](const EqUpdate&) {});
}

void EqualiserBank::applyBandNow(int track, int band, const EqSettings& settings,
                                 float sampleRate) {
  if (band < 0 || band >= kEqBands) return;
  EqBand& record = track >= 0 && track < kMaxTracks ? tracks_[track][band] : master_[band];
  record.coefficients = equaliserCoefficients(band, settings.frequency[band], settings.q[band],
                                              settings.gain[band], sampleRate);
}

}  // namespace vemo::drum
