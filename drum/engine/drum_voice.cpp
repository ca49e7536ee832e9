#include "drum/engine/drum_voice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "drum/engine/drum_sample.h"
#include "drum/engine/engine_limits.h"
#include "drum/engine/track_settings.h"

namespace vemo::drum {

float levelGainOf(float level, bool muted) {
  if (muted || !(level > 0.01f)) return 1e-6f;
  return std::pow(200.0f, level) / 100.0f;
}

float sendGainOf(float send) {
  if (!(send > 0.01f)) return 1e-6f;
  return std::pow(200.0f, send) / 200.0f;
}

void DrumVoice::reset() {
  note = 24;
  held = false;
  startTime = 0;
  velocity = 0;
  active = false;
  position = -1.0f;
  levelGain = 0.0f;
  send1Gain = 0.0f;
  send2Gain = 0.0f;
  gainL = gainR = send1L = send1R = send2L = send2R = 0.0f;
  rate = 0.0f;
  peakL = 0.0f;
  peakR = 0.0f;
  request.store(kRequestNone);
  releasing = false;
  restartPending = false;
  fade = 1.0f;
  velGainTarget = velGain = velGainSmooth = 0.0f;
  restartPos = -1.0f;
  sampleIndex = -1;
  sample = nullptr;
  startPos = 0.0f;
  endPos = 0.0f;
  loading.store(false);
  sampleGain = synthGain = 0.0f;
  stepHeld = false;
  gainsAtRest = false;
}

void DrumVoice::noteOn(int noteNumber, int noteVelocity, float levelVelocity, uint64_t now) {
  startTime = now;
  note = noteNumber;
  velocity = noteVelocity;
  velGainTarget =
      (1.0f - levelVelocity) + static_cast<float>(noteVelocity) * levelVelocity * 0.0078125f;
  requestNote(kRequestStart);
}

float DrumVoice::tick(const TrackSettings& settings) {
  float out = 0.0f;
  play(settings, &out, 1, false);
  return out;
}

bool DrumVoice::render(const TrackSettings& settings, float* out, int count) {
  return play(settings, out, count, true);
}

// Velocity gain: rises by 1% per sample, falls at once.
static inline void smoothVelocityGain(float& smooth, float target) {
  if (target > smooth) {
    smooth += 0.01f * (target - smooth);
  } else {
    smooth = target;
  }
}

bool DrumVoice::still() const {
  if (!(position < 0.0f) || request.load(std::memory_order_relaxed) != kRequestNone) return false;
  float next = velGainSmooth;
  smoothVelocityGain(next, velGain);
  return next == velGainSmooth;
}

void DrumVoice::takeRequest(int what, const TrackSettings& settings, float& pos, int frames) {
  const int t = track;
  const bool decay = settings.isOn(t, Setting::Decay);
  const bool reverse = settings.isOn(t, Setting::Reverse);
  const float end = endPos;
  // A stopped voice (position below 0) counts as finished: it restarts at
  // once, and a release has nothing to fade.
  const bool finished = pos >= end || pos < 0.0f;
  const bool starting =
      what == kRequestStart || what == kRequestStartThenStop || what == kRequestStartThenChoke;
  if (what == kRequestStartThenStop) what = kRequestStop;
  if (what == kRequestStartThenChoke) what = kRequestChoke;
  if (starting) {
    const bool wasHeld = held;
    held = true;
    const float F = static_cast<float>(frames);
    restartPos = reverse ? settings.get(t, Setting::SampleEnd) * F - 1.0f
                         : settings.get(t, Setting::SampleStart) * F;
    if (wasHeld) velGain = velGainTarget;
    if ((!wasHeld && !decay) || finished) {
      pos = restartPos;
      restartPending = false;
      velGain = velGainTarget;
      releasing = false;
      fade = 1.0f;
    } else {
      restartPending = true;
      releasing = true;
    }
  }
  if (what == kRequestStop || what == kRequestChoke) {
    held = false;
    const bool sounding = starting ? !(pos >= end || pos < 0.0f) : !finished;
    if (sounding && (!decay || what == kRequestChoke)) releasing = true;
  }
}

namespace {

using Lanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "two frames are read as one word");

// The sample data linearly interpolated at four positions, each lane exactly
// as one position at a time: a + (b − a)·(pos − i), where i is the position
// rounded toward zero, a = data[i] and b = data[i + 1] (both inside the data).
inline Lanes interpolateFour(const int16_t* data, Lanes pos) {
  const IntLanes i = __builtin_convertvector(pos, IntLanes);
  // data[i] and data[i + 1] in one 32-bit word: a in its low half, b in its high half.
  int32_t words[4];
  for (int lane = 0; lane < 4; ++lane) std::memcpy(&words[lane], data + i[lane], sizeof(int32_t));
  const IntLanes pairs = {words[0], words[1], words[2], words[3]};
  const Lanes a = __builtin_convertvector((pairs << 16) >> 16, Lanes);
  const Lanes b = __builtin_convertvector(pairs >> 16, Lanes);
  return a + (b - a) * (pos - __builtin_convertvector(i, Lanes));
}

}  // namespace

bool DrumVoice::play(const TrackSettings& settings, float* out, int count, bool inside) {
  const DrumSample* const sample = this->sample.load(std::memory_order_acquire);
  const int frames = sample != nullptr ? sample->frames() : 0;
  if (frames == 0) return false;

  // A stopped voice with no request waiting stays stopped and silent: only
  // its velocity gain moves on (until it stands still).
  if (position < 0.0f && request.load(std::memory_order_relaxed) == kRequestNone) {
    for (int k = 0; k < count && velGainSmooth != velGain; ++k) {
      const float before = velGainSmooth;
      smoothVelocityGain(velGainSmooth, velGain);
      if (velGainSmooth == before) break;
    }
    return false;
  }

  // What the host may change is read once per run.
  const int t = track;
  const bool decay = settings.isOn(t, Setting::Decay);
  const bool reverse = settings.isOn(t, Setting::Reverse);
  const bool loop = settings.isOn(t, Setting::Loop);
  const float start = startPos;
  const float end = endPos;
  const float step = rate;
  const int16_t* const data = sample->data.data();

  // The playing state in locals (the stores to out cannot touch them).
  float pos = position;
  float smooth = velGainSmooth;
  float gain = velGain;
  float fading = fade;
  bool isHeld = held;
  bool isReleasing = releasing;

  // One sample by the whole law, taking a waiting request first when asked.
  const auto playOne = [&](int k, bool withRequest) {
    smoothVelocityGain(smooth, gain);
    if (withRequest) {
      const int what = request.exchange(kRequestNone, std::memory_order_relaxed);
      velGain = gain;
      fade = fading;
      held = isHeld;
      releasing = isReleasing;
      takeRequest(what, settings, pos, frames);
      gain = velGain;
      fading = fade;
      isHeld = held;
      isReleasing = releasing;
    }

    const bool inRange = pos >= start && pos < end;
    if (pos < 0.0f || !(isHeld || (decay && inRange) || isReleasing)) {
      out[k] = 0.0f;
      return;
    }

    if (!reverse) {
      pos += step;
      if (loop && pos >= end) pos = start;
    } else {
      pos -= step;
      if (loop && pos < start) pos = end;
    }

    float value = 0.0f;
    if (pos >= start && pos < end - 3.0f) {
      const int i = static_cast<int>(pos);
      if (i >= 0 && i + 1 < frames) {  // start and end never lie outside the data
        const float a = data[i];
        const float b = data[i + 1];
        const float s = a + (b - a) * (pos - static_cast<float>(i));
        value = s * (1.0f / 32768.0f) * fading * smooth;
      }
    }

    if (isReleasing) {
      fading *= 0.99f;
      if (std::fabs(value) < 0.0001f) {
        pos = -1.0f;
        isReleasing = false;
        if (restartPending) {
          restartPending = false;
          pos = restartPos;
          gain = velGainTarget;
          fading = 1.0f;
          value = 0.0f;
        }
      }
    }
    out[k] = value;
  };

  // Samples k..k + n − 1 of a voice that sounds and does not release, with
  // every position of them inside the sample's range (no end, no loop turn):
  // the same law with nothing left to decide per sample, four samples at a
  // time. False (and nothing done) when the stretch is not like that.
  const auto playInside = [&](int k, int n) {
    if (isReleasing || !(step >= 0.0f) || !(pos >= 0.0f)) return false;
    if (!isHeld && !(decay && pos >= start && pos < end)) return false;
    if (reverse ? !(pos >= start) : !(pos < end - 3.0f)) return false;  // at the end already
    // The positions, one step after another as the law adds them (so they
    // only rise, or only fall when reversed).
    float at[kMaxRun + 3];
    const float signedStep = reverse ? -step : step;
    float p = pos;
    for (int j = 0; j < n; ++j) {
      p += signedStep;
      at[j] = p;
    }
    const float lowest = reverse ? p : at[0];
    const float highest = reverse ? at[0] : p;
    if (!(lowest >= start && lowest >= 0.0f && highest < end - 3.0f)) return false;
    if (static_cast<int>(highest) + 1 >= frames) return false;
    for (int j = n; j % 4 != 0; ++j) at[j] = p;

    // The velocity gain: at its resting value after one step, or moving.
    float gains[kMaxRun + 3];
    float first = smooth;
    smoothVelocityGain(first, gain);
    float second = first;
    smoothVelocityGain(second, gain);
    const bool resting = std::bit_cast<uint32_t>(first) == std::bit_cast<uint32_t>(second);
    if (!resting) {
      gains[0] = first;
      for (int j = 1; j < n; ++j) {
        float g = gains[j - 1];
        smoothVelocityGain(g, gain);
        gains[j] = g;
      }
      for (int j = n; j % 4 != 0; ++j) gains[j] = gains[n - 1];
    }

    const Lanes fadingLanes = {fading, fading, fading, fading};
    const Lanes restingGain = {first, first, first, first};
    for (int j = 0; j < n; j += 4) {
      Lanes where;
      std::memcpy(&where, at + j, sizeof(where));
      Lanes gainLanes = restingGain;
      if (!resting) std::memcpy(&gainLanes, gains + j, sizeof(gainLanes));
      const Lanes value =
          interpolateFour(data, where) * (1.0f / 32768.0f) * fadingLanes * gainLanes;
      if (j + 4 <= n) {
        std::memcpy(out + k + j, &value, sizeof(value));
      } else {
        for (int lane = 0; lane < n - j; ++lane) out[k + j + lane] = value[lane];
      }
    }
    pos = p;
    smooth = resting ? first : gains[n - 1];
    return true;
  };

  // n samples of a voice past the end of its sample in the direction it
  // plays (not looped, not releasing): all 0. A held voice's position moves
  // on until it falls below 0; its velocity gain moves on. False (and
  // nothing done) when the stretch is not like that.
  const auto playPastEnd = [&](int n) {
    if (isReleasing || loop || !(step >= 0.0f)) return false;
    if (reverse ? !(pos < start) : !(pos >= end - 3.0f)) return false;
    if (!(pos < 0.0f) && !isHeld && decay && pos >= start && pos < end) return false;
    if (!(pos < 0.0f) && isHeld) {
      const float signedStep = reverse ? -step : step;
      for (int j = 0; j < n && !(pos < 0.0f); ++j) pos += signedStep;
    }
    for (int j = 0; j < n; ++j) {
      const float before = smooth;
      smoothVelocityGain(smooth, gain);
      if (std::bit_cast<uint32_t>(smooth) == std::bit_cast<uint32_t>(before)) break;
    }
    return true;
  };

  int k = 0;
  // A request is taken at the first sample of a run (the render's own
  // requests come between runs; another thread's waits for the next run).
  if (request.load(std::memory_order_relaxed) != kRequestNone) playOne(k++, true);
  bool silent = false;
  while (inside && k < count) {
    const int n = std::min(count - k, kMaxRun);
    if (playInside(k, n)) {
      k += n;
    } else if (k == 0 && n == count && playPastEnd(n)) {
      silent = true;  // from the first sample: nothing is written
      k = n;
    } else if (playPastEnd(n)) {
      std::fill_n(out + k, n, 0.0f);
      k += n;
    } else {
      break;
    }
  }
  for (; k < count; ++k) playOne(k, false);

  position = pos;
  velGainSmooth = smooth;
  velGain = gain;
  fade = fading;
  held = isHeld;
  releasing = isReleasing;
  return !silent;
}

void DrumVoice::clampStartAndEnd(TrackSettings& settings) {
  const int t = track;
  const DrumSample* const sample = this->sample.load(std::memory_order_acquire);
  const int frames = sample != nullptr ? sample->frames() : 0;
  const float F = static_cast<float>(frames);
  // The points are fractions of the sample: outside 0..1 they would point
  // past its data.
  float start = std::clamp(settings.get(t, Setting::SampleStart), 0.0f, 1.0f);
  float end = std::clamp(settings.get(t, Setting::SampleEnd), 0.0f, 1.0f);
  if (std::isnan(start)) start = 0.0f;
  if (std::isnan(end)) end = 1.0f;
  // Without a sample there is nothing to clamp against: the points keep
  // their fractions for the next sample instead of turning into −1.
  if (frames > 0) {
    if (F <= start) start = F - 1.0f;
    if (F <= end) end = F - 1.0f;
  }
  if (end < start) end = start;
  settings.set(t, Setting::SampleStart, start);
  settings.set(t, Setting::SampleEnd, end);
  startPos = std::max(0.0f, start * F);
  endPos = std::max(0.0f, F * end);
  const float pos = position;
  if (pos < startPos || pos >= endPos) position = -1.0f;
}

float quantiseToScale(float semitones, uint16_t scaleMask) {
  int list[12];
  int n = 0;
  for (int s = 0; s < 12; ++s) {
    if ((scaleMask >> s) & 1) list[n++] = s;
  }
  if (n == 0) return semitones;
  const double bounded = std::clamp(static_cast<double>(semitones), -1e6, 1e6);
  const int k = static_cast<int>(bounded);  // toward zero
  int octave = k / 12;
  int degree = k % 12;
  if (degree < 0) {
    degree += 12;
    octave -= 1;
  }
  return static_cast<float>(list[degree * n / 12] + 12 * octave);
}

void DrumVoice::updateRate(const TrackSettings& settings, uint16_t scaleMask, float pitchRatio,
                           int hostSampleRate) {
  float semitones =
      settings.get(track, Setting::TuneVelocity) * static_cast<float>(velocity) / 127.0f;
  semitones = quantiseToScale(semitones, scaleMask);
  float r = std::exp2(semitones / 12.0f) * pitchRatio;
  const DrumSample* const sample = this->sample.load(std::memory_order_acquire);
  if (sample != nullptr && hostSampleRate > 0) {
    r = r * sample->sampleRate / static_cast<float>(hostSampleRate);
  }
  rate = std::isfinite(r) && r > 0.0f ? r : 0.0f;
}

}  // namespace vemo::drum
