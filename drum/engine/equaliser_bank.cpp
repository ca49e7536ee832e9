#include "drum/engine/equaliser_bank.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>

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
inline EqLaneMask maskLanes(int32_t value) { return EqLaneMask{value, value, value, value}; }

inline bool anyLane(EqLaneMask m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }

// The eqActive values of group g's lanes (0 past the tracks in use).
inline EqLanes activeLanes(const float* eqActive, int g, int tracks) {
  EqLanes active{};
  const int t0 = kEqLanes * g;
  if (t0 + kEqLanes <= tracks) {
    std::memcpy(&active, eqActive + t0, sizeof active);
  } else {
    for (int k = 0; t0 + k < tracks; ++k) active[k] = eqActive[t0 + k];
  }
  return active;
}

// Lane k set where bit k of the 4 low bits is.
inline EqLaneMask laneMaskOfBits(uint32_t bits) {
  return EqLaneMask{(bits & 1u) != 0 ? -1 : 0, (bits & 2u) != 0 ? -1 : 0, (bits & 4u) != 0 ? -1 : 0,
                    (bits & 8u) != 0 ? -1 : 0};
}
inline bool allLanes(EqLaneMask m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }

inline EqLanes magnitude(EqLanes x) { return (EqLanes)((EqLaneMask)x & 0x7fffffff); }

// The two value rules lane by lane: an input of exactly 0 as 0.00001 (x + 0
// is x), an output of magnitude below 1e-10 as 0 (a NaN stays).
inline EqLanes nonZeroLanes(EqLanes x) {
  return x + (EqLanes)((EqLaneMask)lanes(dsp::kNonZeroInput) & (x == lanes(0.0f)));
}
inline EqLanes zeroBelowTinyLanes(EqLanes y) {
  return (EqLanes)((EqLaneMask)y & ~(magnitude(y) < lanes(dsp::kTinyOutput)));
}

// The wet amount's step toward the target (never down); + 0 leaves it as it
// is. (A wet amount can stop short of its target: its step rounds away.)
inline EqLanes wetStep(EqLanes w, EqLanes target) {
  const EqLanes gap = target - w;
  return w + (EqLanes)((EqLaneMask)(lanes(0.01f) * gap) & (gap > lanes(1e-6f)));
}

// One biquad of four lanes with its state: the guarded input, biquadStep's
// arithmetic, then the wet mix y·w + (1 − w)·in (dry = 1 − w).
struct LaneFilter {
  EqLanes b0, b1, b2, a1, a2;
  EqLanes x1, x2, y1, y2;

  EqLanes step(EqLanes x, EqLanes w, EqLanes dry, EqLanes& yOut) {
    const EqLanes in = nonZeroLanes(x);
    const EqLanes y = zeroBelowTinyLanes(b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = y;
    yOut = y;
    return y * w + dry * in;
  }
};

// x[i] = the values of rows t0.. t0+3 at column start + i, i < count (rows
// from `used` on read as 0).
inline void gatherLanes(float (*chain)[kMaxRun], int t0, int used, int start, int count,
                        EqLanes* x) {
  int i = 0;
  if (used == kEqLanes) {
    for (; i + 4 <= count; i += 4) {
      __m128 r0 = _mm_loadu_ps(&chain[t0][start + i]);
      __m128 r1 = _mm_loadu_ps(&chain[t0 + 1][start + i]);
      __m128 r2 = _mm_loadu_ps(&chain[t0 + 2][start + i]);
      __m128 r3 = _mm_loadu_ps(&chain[t0 + 3][start + i]);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      x[i] = (EqLanes)r0;
      x[i + 1] = (EqLanes)r1;
      x[i + 2] = (EqLanes)r2;
      x[i + 3] = (EqLanes)r3;
    }
  }
  if (used == kEqLanes) {
    for (; i < count; ++i) {
      x[i] = EqLanes{chain[t0][start + i], chain[t0 + 1][start + i], chain[t0 + 2][start + i],
                     chain[t0 + 3][start + i]};
    }
  }
  for (; i < count; ++i) {
    for (int k = 0; k < kEqLanes; ++k) x[i][k] = k < used ? chain[t0 + k][start + i] : 0.0f;
  }
}

// Whether the rows of the lanes that are on hold exactly 0 (either sign) over the run.
inline bool silentRows(float (*chain)[kMaxRun], int t0, int used, EqLaneMask on, int start,
                       int count) {
  __m128i bits = _mm_setzero_si128();
  uint32_t tail = 0;
  for (int k = 0; k < used; ++k) {
    if (on[k] == 0) continue;
    const float* row = &chain[t0 + k][start];
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      bits = _mm_or_si128(bits, _mm_castps_si128(_mm_loadu_ps(row + i)));
    }
    for (; i < count; ++i) {
      uint32_t value;
      std::memcpy(&value, row + i, sizeof value);
      tail |= value;
    }
  }
  bits = _mm_and_si128(bits, _mm_set1_epi32(0x7fffffff));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(bits, _mm_setzero_si128())) == 0xffff &&
         (tail & 0x7fffffffu) == 0;
}

// The reverse of gatherLanes (rows from `used` on are not written).
inline void scatterLanes(const EqLanes* x, int t0, int used, int start, int count,
                         float (*chain)[kMaxRun]) {
  int i = 0;
  if (used == kEqLanes) {
    for (; i + 4 <= count; i += 4) {
      __m128 r0 = (__m128)x[i], r1 = (__m128)x[i + 1], r2 = (__m128)x[i + 2], r3 = (__m128)x[i + 3];
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      _mm_storeu_ps(&chain[t0][start + i], r0);
      _mm_storeu_ps(&chain[t0 + 1][start + i], r1);
      _mm_storeu_ps(&chain[t0 + 2][start + i], r2);
      _mm_storeu_ps(&chain[t0 + 3][start + i], r3);
    }
  }
  for (; i < count; ++i) {
    for (int k = 0; k < used; ++k) chain[t0 + k][start + i] = x[i][k];
  }
}

// One pass of one band over x[from..to), the state in registers: the wet
// step (unless every lane's wet amount stands), one biquadStep on the
// guarded input, the wet mix; in the order of the scalar law. kWatch keeps
// the lowest and highest output; `moved` collects the lanes whose wet amount
// moved. The state of lanes that are not on is left as it was.
template <bool kWatch, bool kWetStands>
inline void runStage(EqBandLanes& b, int pass, EqLanes* x, int from, int to, EqLaneMask on,
                     EqLanes& lowest, EqLanes& highest, EqLaneMask& moved) {
  const EqLanes target = b.target;
  LaneFilter f{b.b0, b.b1, b.b2, b.a1, b.a2, b.x1[pass], b.x2[pass], b.y1[pass], b.y2[pass]};
  EqLanes w = b.wet[pass];
  EqLanes dry = lanes(1.0f) - w;
  EqLanes low = lowest, high = highest;
  EqLaneMask rose{};
#pragma GCC unroll 2
  for (int i = from; i < to; ++i) {
    if constexpr (!kWetStands) {
      const EqLanes next = wetStep(w, target);
      rose |= next != w;
      w = next;
      dry = lanes(1.0f) - w;
    }
    EqLanes y;
    x[i] = f.step(x[i], w, dry, y);
    if constexpr (kWatch) {
      low = y < low ? y : low;
      high = y > high ? y : high;
    }
  }
  b.x1[pass] = on ? f.x1 : b.x1[pass];
  b.x2[pass] = on ? f.x2 : b.x2[pass];
  b.y1[pass] = on ? f.y1 : b.y1[pass];
  b.y2[pass] = on ? f.y2 : b.y2[pass];
  if constexpr (!kWetStands) {
    b.wet[pass] = on ? w : b.wet[pass];
    moved |= rose & on;
  }
  if constexpr (kWatch) {
    lowest = low;
    highest = high;
  }
}

template <bool kWatch>
inline void runCascade(EqTrackGroup& group, EqLanes* x, int from, int to, EqLaneMask on) {
  EqLaneMask moved{};
  for (int band = 0; band < kEqBands; ++band) {
    EqBandLanes& b = group.band[band];
    for (int pass = 0; pass < 2; ++pass) {
      const int s = 2 * band + pass;
      // The wet amounts stand when the next step leaves every lane in use as it is.
      if (allLanes(~on | (wetStep(b.wet[pass], b.target) == b.wet[pass]))) {
        runStage<kWatch, true>(b, pass, x, from, to, on, group.windowLowest[s],
                               group.windowHighest[s], moved);
      } else {
        runStage<kWatch, false>(b, pass, x, from, to, on, group.windowLowest[s],
                                group.windowHighest[s], moved);
      }
    }
  }
  group.windowMoved |= moved;
  group.windowWatched = group.windowWatched || kWatch;
}

// Samples [start, start + count) of one group, all within one watch window.
void runGroup(EqTrackGroup& group, EqLaneMask on, float (*chain)[kMaxRun], int t0, int used,
              int start, int count) {
  const EqLaneMask resting = group.resting & on;
  if (allLanes(~on | resting) && !anyLane(on & ((EqLaneMask)group.held != 0)) &&
      silentRows(chain, t0, used, on, start, count)) {
    return;  // resting on exact silence: 0 in, 0 out
  }
  EqLanes x[kMaxRun];
  gatherLanes(chain, t0, used, start, count, x);
  // Where each resting lane's input is first non-zero (count: nowhere).
  EqLaneMask firstSound = maskLanes(count);
  EqLaneMask sounded{};
  if (anyLane(resting)) {
    for (int i = count - 1; i >= 0; --i) {
      const EqLaneMask sound = x[i] != lanes(0.0f);
      firstSound = sound ? maskLanes(i) : firstSound;
      sounded |= sound;
    }
  } else {
    for (int i = 0; i < count; ++i) sounded |= x[i] != lanes(0.0f);
  }
  group.windowSilent &= ~sounded;
  group.resting &= ~(on & sounded);  // woken at their first sound
  // A resting lane keeps its held output until it wakes; the others compute
  // from the start.
  const EqLaneMask holdUntil = resting ? firstSound : EqLaneMask{};
  int from = 0;
  if (allLanes(~on | resting)) {
    from = count;
    for (int k = 0; k < kEqLanes; ++k) {
      if (on[k]) from = std::min(from, holdUntil[k]);
    }
  }
  const bool allOn = allLanes(on);
  EqLanes input[kMaxRun];
  if (!allOn) std::copy(x, x + count, input);
  if (from < count) {
    // The watch only matters for lanes whose input stayed 0 all window.
    if (anyLane(on & ~group.resting & group.windowSilent)) {
      runCascade<true>(group, x, from, count, on);
    } else {
      runCascade<false>(group, x, from, count, on);
    }
    group.lastOutput = on ? x[count - 1] : group.lastOutput;
  }
  if (anyLane(resting) || !allOn) {
    EqLanes held = group.held;
    for (int i = 0; i < count; ++i) {
      const EqLaneMask holding = resting & (maskLanes(i) < holdUntil);
      held = holding ? zeroBelowTinyLanes(held * lanes(kEqRestFade)) : held;
      const EqLanes out = holding ? held : x[i];
      x[i] = on ? out : input[i];
    }
    group.held = held;
  }
  scatterLanes(x, t0, used, start, count, chain);
}

}  // namespace

EqualiserBank::EqualiserBank() {
  for (EqTrackGroup& group : groups_) {
    group.windowWatched = true;
    endWatchWindow(group, EqLaneMask{});
  }
  masterWatch_.windowWatched = true;
  endMasterWindow();
}

void EqualiserBank::processTrackRun(int trackCount, const float* eqActive, float (*chain)[kMaxRun],
                                    int frames, uint32_t silentTracks) {
  const int tracks = std::clamp(trackCount, 0, kMaxTracks);
  frames = std::clamp(frames, 0, kMaxRun);
  const int groupCount = (tracks + kEqLanes - 1) / kEqLanes;
  EqLaneMask on[kEqGroups];
  bool runs[kEqGroups];
  bool anyRuns = false;
  for (int g = 0; g < groupCount; ++g) {
    EqTrackGroup& group = groups_[g];
    const EqLanes active = activeLanes(eqActive, g, tracks);
    const EqLaneMask silentRow = laneMaskOfBits(silentTracks >> (kEqLanes * g));
    on[g] = active != lanes(0.0f);
    // The target of each band is the track's eqActive; a lane whose target
    // moves wakes and starts its watch again.
    const EqLaneMask woken = on[g] & (active != group.band[0].target);
    // A group whose lanes in use all rest, faded to 0, on rows of 0 gives 0
    // and changes nothing (a window's end included): it is left out.
    runs[g] =
        anyLane(woken) ||
        !allLanes(~on[g] | (group.resting & silentRow & ((EqLanes)group.held == lanes(0.0f))));
    anyRuns = anyRuns || runs[g];
    if (!runs[g]) continue;
    for (EqBandLanes& b : group.band) b.target = on[g] ? active : b.target;
    group.resting &= ~woken;
    group.windowSilent &= ~woken;
    group.quietWindows = woken ? EqLaneMask{} : group.quietWindows;
    for (int k = 0; k < kEqLanes && kEqLanes * g + k < tracks; ++k) {
      if (silentRow[k] != 0) std::fill_n(chain[kEqLanes * g + k], frames, 0.0f);
    }
  }
  if (!anyRuns) {
    watchClock_ = (watchClock_ + frames) % kEqWatchWindow;
    return;
  }
  for (int start = 0; start < frames;) {
    const int count = std::min(frames - start, kEqWatchWindow - watchClock_);
    for (int g = 0; g < groupCount; ++g) {
      if (runs[g] && anyLane(on[g])) {
        runGroup(groups_[g], on[g], chain, kEqLanes * g, std::min(kEqLanes, tracks - kEqLanes * g),
                 start, count);
      }
    }
    start += count;
    watchClock_ += count;
    if (watchClock_ == kEqWatchWindow) {
      watchClock_ = 0;
      for (int g = 0; g < groupCount; ++g) {
        if (runs[g]) endWatchWindow(groups_[g], on[g]);
      }
    }
  }
}

void EqualiserBank::endWatchWindow(EqTrackGroup& group, EqLaneMask on) {
  const EqLaneMask watched = on & ~group.resting;
  EqLaneMask quiet = watched & group.windowSilent & ~group.windowMoved;
  if (anyLane(quiet)) {
    // The stretch goes on where the window's outputs stay within range of it.
    const EqLaneMask goesOn = group.quietWindows > 0;
    EqLanes lowest[kEqStages], highest[kEqStages];
    for (int s = 0; s < kEqStages; ++s) {
      const EqLanes wl = group.windowLowest[s], wh = group.windowHighest[s];
      lowest[s] = (goesOn & (group.lowest[s] < wl)) ? group.lowest[s] : wl;
      highest[s] = (goesOn & (group.highest[s] > wh)) ? group.highest[s] : wh;
      quiet &= highest[s] - lowest[s] <= lanes(kEqRestRange);
    }
    for (int s = 0; s < kEqStages; ++s) {
      group.lowest[s] = quiet ? lowest[s] : group.lowest[s];
      group.highest[s] = quiet ? highest[s] : group.highest[s];
    }
  }
  group.quietWindows = quiet ? group.quietWindows + 1 : watched ? EqLaneMask{} : group.quietWindows;
  const EqLaneMask rests = watched & (group.quietWindows >= kEqRestWindows);
  group.resting |= rests;
  group.held = rests ? group.lastOutput : group.held;
  if (group.windowWatched) {
    for (int s = 0; s < kEqStages; ++s) {
      group.windowLowest[s] = lanes(std::numeric_limits<float>::infinity());
      group.windowHighest[s] = lanes(-std::numeric_limits<float>::infinity());
    }
    group.windowWatched = false;
  }
  group.windowSilent = maskLanes(-1);
  group.windowMoved = EqLaneMask{};
}

void EqualiserBank::processTracks(int trackCount, const float* eqActive, float* chain) {
  const int tracks = std::clamp(trackCount, 0, kMaxTracks);
  float run[kMaxTracks][kMaxRun];
  for (int t = 0; t < tracks; ++t) run[t][0] = chain[t];
  processTrackRun(tracks, eqActive, run, 1);
  for (int t = 0; t < tracks; ++t) chain[t] = run[t][0];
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
  return groups_[track / kEqLanes].resting[track % kEqLanes] != 0;
}

bool EqualiserBank::trackSilent(int track) const {
  const EqTrackGroup& group = groups_[track / kEqLanes];
  return group.resting[track % kEqLanes] != 0 && group.held[track % kEqLanes] == 0.0f;
}

uint32_t EqualiserBank::silentTracks(int trackCount, const float* eqActive) const {
  const int tracks = std::clamp(trackCount, 0, kMaxTracks);
  uint32_t bits = 0;
  for (int g = 0; g * kEqLanes < tracks; ++g) {
    const EqTrackGroup& group = groups_[g];
    const EqLanes active = activeLanes(eqActive, g, tracks);
    const int used = std::min(kEqLanes, tracks - kEqLanes * g);
    const EqLaneMask silent =
        (active == lanes(0.0f)) |
        (group.resting & ((EqLanes)group.held == lanes(0.0f)) & (group.band[0].target == active));
    const uint32_t lanesSilent = static_cast<uint32_t>(_mm_movemask_ps((__m128)silent));
    bits |= (lanesSilent & ((1u << used) - 1u)) << (kEqLanes * g);
  }
  return bits;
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
  EqTrackGroup& group = groups_[track / kEqLanes];
  const int k = track % kEqLanes;
  group.resting[k] = 0;
  group.quietWindows[k] = 0;
  group.windowSilent[k] = 0;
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

namespace {

// Both channels of one master band over x[0..count) (lane 0 left, lane 1
// right): the wet step toward masterOn (unless it stands), the guarded input,
// one biquadStep, the wet mix, in the order of the scalar law. kWatch keeps
// the lowest and highest output (lanes 2 and 3 carry nothing).
template <bool kWetStands, bool kWatch>
void runMasterBand(EqBand& band, float masterOn, EqLanes* x, int count, EqLanes& lowest,
                   EqLanes& highest) {
  const BiquadCoefficients& c = band.coefficients;
  const EqLanes on = lanes(masterOn);
  const BiquadState& l = band.state[0];
  const BiquadState& r = band.state[1];
  LaneFilter f{lanes(c.b0),
               lanes(c.b1),
               lanes(c.b2),
               lanes(c.a1),
               lanes(c.a2),
               EqLanes{l.x1, r.x1, 0.0f, 0.0f},
               EqLanes{l.x2, r.x2, 0.0f, 0.0f},
               EqLanes{l.y1, r.y1, 0.0f, 0.0f},
               EqLanes{l.y2, r.y2, 0.0f, 0.0f}};
  EqLanes w{band.wet[0], band.wet[1], 0.0f, 0.0f};
  EqLanes dry = lanes(1.0f) - w;
  EqLanes low = lowest, high = highest;
#pragma GCC unroll 2
  for (int i = 0; i < count; ++i) {
    if constexpr (!kWetStands) {
      w = w + lanes(0.01f) * (on - w);
      dry = lanes(1.0f) - w;
    }
    EqLanes y;
    x[i] = f.step(x[i], w, dry, y);
    if constexpr (kWatch) {
      low = y < low ? y : low;
      high = y > high ? y : high;
    }
  }
  for (int k = 0; k < 2; ++k) {
    band.state[k] = BiquadState{f.x1[k], f.x2[k], f.y1[k], f.y2[k]};
    band.wet[k] = w[k];
  }
  if constexpr (kWatch) {
    lowest = low;
    highest = high;
  }
}

// Whether the next wet step of both channels leaves them as they are.
inline bool masterWetStands(const EqBand& band, float masterOn) {
  return band.wet[0] + 0.01f * (masterOn - band.wet[0]) == band.wet[0] &&
         band.wet[1] + 0.01f * (masterOn - band.wet[1]) == band.wet[1];
}

// Whether both channels hold exactly 0 (either sign) over frames.
bool silentChannels(const float* left, const float* right, int32_t frames) {
  __m128i bits = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    bits = _mm_or_si128(
        bits, _mm_castps_si128(_mm_or_ps(_mm_loadu_ps(left + i), _mm_loadu_ps(right + i))));
  }
  uint32_t tail = 0;
  for (; i < frames; ++i) {
    uint32_t l, r;
    std::memcpy(&l, left + i, sizeof l);
    std::memcpy(&r, right + i, sizeof r);
    tail |= l | r;
  }
  bits = _mm_and_si128(bits, _mm_set1_epi32(0x7fffffff));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(bits, _mm_setzero_si128())) == 0xffff &&
         (tail & 0x7fffffffu) == 0;
}

// The master's two channels of a packed frame (lanes 2 and 3 cleared).
inline EqLanes channelsOf(EqLanes x) { return (EqLanes)((EqLaneMask)x & EqLaneMask{-1, -1, 0, 0}); }

}  // namespace

void EqualiserBank::processMaster(float masterOn, float* left, float* right, int32_t frames) {
  EqMasterWatch& watch = masterWatch_;
  bool active[kEqBands];
  bool any = false;
  bool stand = true;
  for (int b = 0; b < kEqBands; ++b) {
    active[b] = masterOn != 0.0f || master_[b].wet[0] > 1e-6f;
    any = any || active[b];
    stand = stand && (!active[b] || masterWetStands(master_[b], masterOn));
  }
  const int pastWindow = static_cast<int>((watch.clock + frames) % kEqWatchWindow);
  if (!any) {
    // Nothing filters: the watch starts again when a band comes back.
    watch.resting = false;
    watch.quietWindows = 0;
    watch.windowSilent = false;
    watch.clock = pastWindow;
    return;
  }
  if (watch.resting && stand && watch.held[0] == 0.0f && watch.held[1] == 0.0f &&
      silentChannels(left, right, frames)) {
    // At rest on exact silence: 0 in, 0 out. (While it rests, a window's
    // end changes nothing the watch reads before it wakes.)
    watch.clock = pastWindow;
    return;
  }
  constexpr int kChunk = 64;
  EqLanes x[kChunk];
  for (int32_t start = 0; start < frames; start += kChunk) {
    const int count = static_cast<int>(std::min<int32_t>(kChunk, frames - start));
    float* l = left + start;
    float* r = right + start;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      const __m128 low = _mm_unpacklo_ps(_mm_loadu_ps(l + i), _mm_loadu_ps(r + i));
      const __m128 high = _mm_unpackhi_ps(_mm_loadu_ps(l + i), _mm_loadu_ps(r + i));
      x[i] = (EqLanes)low;
      x[i + 1] = (EqLanes)_mm_movehl_ps(low, low);
      x[i + 2] = (EqLanes)high;
      x[i + 3] = (EqLanes)_mm_movehl_ps(high, high);
    }
    for (; i < count; ++i) x[i] = EqLanes{l[i], r[i], 0.0f, 0.0f};
    for (int done = 0; done < count;) {
      const int piece = std::min(count - done, kEqWatchWindow - watch.clock);
      runMasterPiece(masterOn, active, x + done, piece);
      done += piece;
      watch.clock += piece;
      if (watch.clock == kEqWatchWindow) {
        watch.clock = 0;
        endMasterWindow();
      }
    }
    i = 0;
    for (; i + 4 <= count; i += 4) {
      const __m128 a = _mm_movelh_ps((__m128)x[i], (__m128)x[i + 1]);
      const __m128 b = _mm_movelh_ps((__m128)x[i + 2], (__m128)x[i + 3]);
      _mm_storeu_ps(l + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      _mm_storeu_ps(r + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; i < count; ++i) {
      l[i] = x[i][0];
      r[i] = x[i][1];
    }
  }
}

void EqualiserBank::runMasterPiece(float masterOn, const bool* active, EqLanes* x, int count) {
  EqMasterWatch& watch = masterWatch_;
  bool stands[kEqBands];
  bool allStand = true;
  for (int b = 0; b < kEqBands; ++b) {
    stands[b] = !active[b] || masterWetStands(master_[b], masterOn);
    allStand = allStand && stands[b];
  }
  if (watch.resting && !allStand) wakeMaster();  // a wet amount moves
  // The first sample with sound on either channel (count: none).
  int firstSound = 0;
  while (firstSound < count && x[firstSound][0] == 0.0f && x[firstSound][1] == 0.0f) ++firstSound;
  int from = 0;
  if (watch.resting) {
    // The held output fades until the first sound, which wakes the bands
    // on that very sample (they run on from the state they had).
    EqLanes held = watch.held;
    for (int i = 0; i < firstSound; ++i) {
      held = zeroBelowTinyLanes(held * lanes(kEqRestFade));
      x[i] = held;
    }
    watch.held = held;
    if (firstSound == count) return;
    wakeMaster();
    from = firstSound;
  }
  if (firstSound < count) watch.windowSilent = false;
  const bool watching = watch.windowSilent;
  for (int b = 0; b < kEqBands; ++b) {
    if (!active[b]) continue;
    EqLanes& lowest = watch.windowLowest[b];
    EqLanes& highest = watch.windowHighest[b];
    EqLanes* run = x + from;
    const int n = count - from;
    if (stands[b]) {
      if (watching) {
        runMasterBand<true, true>(master_[b], masterOn, run, n, lowest, highest);
      } else {
        runMasterBand<true, false>(master_[b], masterOn, run, n, lowest, highest);
      }
    } else {
      watch.windowMoved = true;
      if (watching) {
        runMasterBand<false, true>(master_[b], masterOn, run, n, lowest, highest);
      } else {
        runMasterBand<false, false>(master_[b], masterOn, run, n, lowest, highest);
      }
    }
  }
  watch.windowWatched = watch.windowWatched || watching;
  watch.lastOutput = channelsOf(x[count - 1]);
}

void EqualiserBank::endMasterWindow() {
  EqMasterWatch& watch = masterWatch_;
  if (!watch.resting) {
    bool quiet = watch.windowSilent && !watch.windowMoved;
    if (quiet) {
      // The stretch goes on where the window's outputs stay within range of it.
      const bool goesOn = watch.quietWindows > 0;
      EqLanes lowest[kEqBands], highest[kEqBands];
      for (int b = 0; b < kEqBands; ++b) {
        const EqLanes wl = watch.windowLowest[b], wh = watch.windowHighest[b];
        lowest[b] = (maskLanes(goesOn ? -1 : 0) & (watch.lowest[b] < wl)) ? watch.lowest[b] : wl;
        highest[b] = (maskLanes(goesOn ? -1 : 0) & (watch.highest[b] > wh)) ? watch.highest[b] : wh;
        const EqLanes range = highest[b] - lowest[b];
        quiet = quiet && range[0] <= kEqRestRange && range[1] <= kEqRestRange;
      }
      if (quiet) {
        for (int b = 0; b < kEqBands; ++b) {
          watch.lowest[b] = lowest[b];
          watch.highest[b] = highest[b];
        }
      }
    }
    watch.quietWindows = quiet ? watch.quietWindows + 1 : 0;
    if (watch.quietWindows >= kEqRestWindows) {
      watch.resting = true;
      watch.held = watch.lastOutput;
    }
  }
  if (watch.windowWatched) {
    for (int b = 0; b < kEqBands; ++b) {
      watch.windowLowest[b] = lanes(std::numeric_limits<float>::infinity());
      watch.windowHighest[b] = lanes(-std::numeric_limits<float>::infinity());
    }
    watch.windowWatched = false;
  }
  watch.windowSilent = true;
  watch.windowMoved = false;
}

void EqualiserBank::wakeMaster() {
  masterWatch_.resting = false;
  masterWatch_.quietWindows = 0;
  masterWatch_.windowSilent = false;
}

bool EqualiserBank::masterSilent() const {
  return masterWatch_.resting && masterWatch_.held[0] == 0.0f && masterWatch_.held[1] == 0.0f;
}

void EqualiserBank::applyPending(int trackCount) {
  queue_.drain([&](const EqUpdate& update) {
    if (update.band < 0 || update.band >= kEqBands) return;
    if (update.track >= 0 && update.track < trackCount && update.track < kMaxTracks) {
      setTrackCoefficients(update.track, update.band, update.coefficients);
    } else {
      master_[update.band].coefficients = update.coefficients;
      wakeMaster();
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
  group.held[k] = 0.0f;
  wakeTrack(track);
}

void EqualiserBank::resetMaster() {
  for (EqBand& band : master_) band = EqBand{};
  masterWatch_.lastOutput = EqLanes{};
  masterWatch_.held = EqLanes{};
  wakeMaster();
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
    wakeMaster();
  }
}

}  // namespace vemo::drum
