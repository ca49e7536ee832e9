// The equalisers of the mixer: three bands per track (each a two-stage
// cascade) and three master bands (one state per channel), with their wet
// amounts and targets.
//
// New coefficients are computed on the thread that changes a setting and
// reach the render through a queue of at most 100 pending updates, applied in
// order at the end of each render block; when the queue is full further
// updates are dropped until the next block empties it. An operation that
// holds the edit lock (the render is then idle) may instead apply and reset
// bands directly, after draining what is still queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "drum/engine/biquad.h"
#include "drum/engine/engine_limits.h"

namespace vemo::drum {

struct EqSettings;

struct EqBand {
  BiquadCoefficients coefficients;
  BiquadState state[2];  // tracks: one per cascade stage; master: one per channel
  float wet[2] = {0.0f, 0.0f};
  float target = 0.0f;
};

// An update for band `band` of track `track`; a track outside the tracks in
// use stands for the master equaliser.
struct EqUpdate {
  int16_t band = 0;
  int16_t track = -1;
  BiquadCoefficients coefficients;
};

class EqUpdateQueue {
 public:
  static constexpr uint32_t kMaxPending = 100;

  // Producer side (any non-audio thread; producers are serialised among
  // themselves). False when the update was dropped because 100 are pending.
  bool push(const EqUpdate& update);

  // Consumer side: hands every pending update to apply in queue order and
  // empties the queue.
  template <typename Apply>
  void drain(Apply&& apply) {
    const uint32_t write = write_.load(std::memory_order_acquire);
    uint32_t read = read_.load(std::memory_order_relaxed);
    for (; read != write; ++read) apply(slots_[read & kSlotMask]);
    read_.store(read, std::memory_order_release);
  }

  uint32_t pending() const {
    return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }

 private:
  static constexpr uint32_t kSlots = 128;  // a power of two above kMaxPending
  static constexpr uint32_t kSlotMask = kSlots - 1;

  std::mutex producers_;  // never taken by the render
  EqUpdate slots_[kSlots];
  std::atomic<uint32_t> write_{0};
  std::atomic<uint32_t> read_{0};
};

class EqualiserBank {
 public:
  // Render side -------------------------------------------------------------

  // Runs one sample of the chains of several tracks through their three
  // bands: chain[t] for each listed track t, the target of each band being
  // eqActive[t] (0, 1 or 2). The tracks are interleaved band by band so that
  // their independent filters overlap in the processor.
  void processTracks(const int* tracks, int count, const float* eqActive, float* chain);

  // The same for one track.
  float processTrack(int track, float eqActive, float x);

  // Filters the master outputs in place with every band that is on or still
  // fading out.
  void processMaster(float masterOn, float* left, float* right, int32_t frames);

  // Applies the pending updates (end of a block, or under the edit lock).
  void applyPending(int trackCount);

  // Non-audio side --------------------------------------------------------

  // Queues new coefficients of one band from the settings. track -1 is the
  // master. False when the update was dropped.
  bool queueBand(int track, int band, const EqSettings& settings, float sampleRate);

  // Under the edit lock only (or before the first render): zero a track's
  // bands (coefficients, states, wet amounts, targets), or the master's,
  // which also empties the queue; put new coefficients in force at once.
  void resetTrack(int track);
  void resetMaster();
  void applyBandNow(int track, int band, const EqSettings& settings, float sampleRate);

  const EqBand& trackBand(int track, int band) const { return tracks_[track][band]; }
  const EqBand& masterBand(int band) const { return master_[band]; }
  const EqUpdateQueue& queue() const { return queue_; }

 private:
  EqBand tracks_[kMaxTracks][kEqBands];
  EqBand master_[kEqBands];
  EqUpdateQueue queue_;
};

}  // namespace vemo::drum
