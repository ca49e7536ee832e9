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

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "drum/engine/biquad.h"
#include "drum/engine/engine_limits.h"

namespace vemo::drum {

struct EqSettings;

// One band of one equaliser as a record: the master's bands are kept so,
// and a track's band is shown so (trackBand).
struct EqBand {
  BiquadCoefficients coefficients;
  BiquadState state[2];  // tracks: one per cascade stage; master: one per channel
  float wet[2] = {0.0f, 0.0f};
  float target = 0.0f;
};

// One value of each of four tracks (lane k: track 4·group + k), and a lane
// mask (all bits set in a lane where a comparison holds).
using EqLanes = float __attribute__((vector_size(16)));
using EqLaneMask = int32_t __attribute__((vector_size(16)));
inline constexpr int kEqLanes = 4;
inline constexpr int kEqGroups = kMaxTracks / kEqLanes;
inline constexpr int kEqStages = 2 * kEqBands;  // every band runs two passes

// One band of four tracks: the fields of EqBand lane by lane.
struct EqBandLanes {
  EqLanes b0{}, b1{}, b2{}, a1{}, a2{};
  EqLanes x1[2]{}, x2[2]{}, y1[2]{}, y2[2]{};
  EqLanes wet[2]{};
  EqLanes target{};
};

// The cascades of four tracks, and what tells when a cascade has come to rest.
//
// The watch works in windows of kEqWatchWindow samples of the bank's own
// sample count. A lane whose chain input was exactly 0 at every sample of
// kEqRestWindows windows in a row, with every stage output staying within
// kEqRestRange of where it stood over that stretch and its wet amounts no
// longer moving, rests from the end of the last of them: its filters on
// silence would only go on circling around their floor (the 0.00001 input
// substitute) in their last bits. A resting lane's output starts from its
// last output and fades to exactly 0 (× kEqRestFade per sample, 0 below
// 1e-10), so that a silent track becomes exactly silent. A group whose lanes
// in use all rest runs no filter. The first non-zero input (from that very
// sample), a new target or new coefficients wake the lane, which runs on from
// the state its filters had.
struct EqTrackGroup {
  EqBandLanes band[kEqBands];
  EqLanes lowest[kEqStages]{}, highest[kEqStages]{};              // stage outputs over the stretch
  EqLanes windowLowest[kEqStages]{}, windowHighest[kEqStages]{};  // ... over this window
  EqLanes lastOutput{};       // the last output the filters computed
  EqLanes held{};             // a resting lane's output, fading to 0
  EqLaneMask quietWindows{};  // windows in the current stretch
  EqLaneMask windowSilent{};  // the input was 0 at every sample of this window so far
  EqLaneMask windowMoved{};   // a wet amount moved in this window
  EqLaneMask resting{};
  bool windowWatched = false;  // the window's lowest and highest outputs were kept
};

// The master's resting watch: the law of a track's (see EqTrackGroup) for
// its three bands (one stage each), both channels at once (lanes 0 and 1),
// on the master's own sample count: at rest after kEqRestWindows windows of
// exactly 0 on both channels with every band output within kEqRestRange and
// no wet amount moving; its output fades from the last one to exactly 0; the
// first non-zero sample on either channel, a wet amount that moves or new
// coefficients wake it.
struct EqMasterWatch {
  EqLanes lowest[kEqBands]{}, highest[kEqBands]{};
  EqLanes windowLowest[kEqBands]{}, windowHighest[kEqBands]{};
  EqLanes lastOutput{};
  EqLanes held{};
  int32_t quietWindows = 0;
  int clock = 0;  // samples into the current window
  bool windowSilent = false;
  bool windowMoved = false;
  bool windowWatched = false;
  bool resting = false;
};

inline constexpr int kEqWatchWindow = 16;
inline constexpr int32_t kEqRestWindows = 256;  // 4096 samples
inline constexpr float kEqRestRange = 2e-8f;
inline constexpr float kEqRestFade = 0.995f;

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
  EqualiserBank();

  // Render side -------------------------------------------------------------

  // Runs frames (at most kMaxRun) samples of the chains of tracks
  // 0..trackCount-1 whose eqActive (0, 1 or 2, the target of each of their
  // bands) is not 0 through their three bands: chain[t][i] in, the chain's
  // output out. Four tracks run in the lanes of one vector, each group band
  // by band over the run with its state in registers; lane by lane the
  // arithmetic is that of biquadStep. Tracks whose eqActive is 0 keep their
  // state; their chain values are left as they are. Only rows below
  // trackCount are read or written. The result does not depend on how the
  // samples are cut into runs: a run of n samples equals n runs of one.
  // silentTracks: bit t set when row t is exactly 0 over the run; such a row
  // is not read (it is written when its group runs: then it holds the
  // output), so a caller that leaves it unset need not clear it.
  void processTrackRun(int trackCount, const float* eqActive, float (*chain)[kMaxRun], int frames,
                       uint32_t silentTracks = 0);

  // A run of frames in which every track's row is 0 and every track is in
  // silentTracks(): nothing to filter, only the watch's clock moves (what
  // processTrackRun would do then).
  void passSilentRun(int frames) {
    watchClock_ = (watchClock_ + std::clamp(frames, 0, kMaxRun)) % kEqWatchWindow;
  }

  // One sample: chain[t] for t < trackCount, in and out.
  void processTracks(int trackCount, const float* eqActive, float* chain);

  // The same for one track.
  float processTrack(int track, float eqActive, float x);

  // Whether a track's cascade rests (see EqTrackGroup).
  bool trackResting(int track) const;

  // Whether a track's cascade rests with its output faded to exactly 0:
  // while its input stays exactly 0 its output stays exactly 0.
  bool trackSilent(int track) const;
  // The tracks below trackCount whose equaliser, at their eqActive, gives
  // exactly 0 for exactly-0 input and stays as it is (bit t for track t):
  // off (0), or silent at that target (a new target would wake it).
  uint32_t silentTracks(int trackCount, const float* eqActive) const;

  // Filters the master outputs in place with every band that is on or still
  // fading out, both channels in the lanes of one vector; at rest on silence
  // (see EqMasterWatch).
  void processMaster(float masterOn, float* left, float* right, int32_t frames);

  // Whether the master rests; and rests with its output faded to exactly 0
  // (while its input stays exactly 0 it leaves it as it is).
  bool masterResting() const { return masterWatch_.resting; }
  bool masterSilent() const;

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

  EqBand trackBand(int track, int band) const;
  const EqBand& masterBand(int band) const { return master_[band]; }
  const EqUpdateQueue& queue() const { return queue_; }

 private:
  // The resting stretch of a track starts again (new coefficients or state).
  void wakeTrack(int track);
  void wakeMaster();
  // Samples [0, count) of the master, lanes 0/1 of x, within one window.
  void runMasterPiece(float masterOn, const bool* active, EqLanes* x, int count);
  void endMasterWindow();
  void setTrackCoefficients(int track, int band, const BiquadCoefficients& c);

  // One window end of the resting watch for the lanes in use (on).
  static void endWatchWindow(EqTrackGroup& group, EqLaneMask on);

  EqTrackGroup groups_[kEqGroups];
  // Samples into the current watch window. The first window is one sample
  // short: the render updates its gains, and so starts a run, at the 16th
  // sample and every 16 after it, and runs that end with windows need no cut.
  int watchClock_ = 1;
  EqBand master_[kEqBands];
  EqMasterWatch masterWatch_;
  EqUpdateQueue queue_;
};

}  // namespace vemo::drum
