#include "drum/engine/drum_voice.h"

#include <algorithm>
#include <cmath>

#include "drum/engine/drum_sample.h"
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
  render(settings, &out, 1);
  return out;
}

// Velocity gain: rises by 1% per sample, falls at once.
static inline void smoothVelocityGain(float& smooth, float target) {
  if (target > smooth) {
    smooth += 0.01f * (target - smooth);
  } else {
    smooth = target;
  }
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

bool DrumVoice::render(const TrackSettings& settings, float* out, int count) {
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
  for (int k = 0; k < count; ++k) {
    smoothVelocityGain(smooth, gain);
    // A request is taken at the first sample of a run (the render's own
    // requests come between runs; another thread's waits for the next run).
    if (k == 0 && request.load(std::memory_order_relaxed) != kRequestNone) {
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
      continue;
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
  }
  position = pos;
  velGainSmooth = smooth;
  velGain = gain;
  fade = fading;
  held = isHeld;
  releasing = isReleasing;
  return true;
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
