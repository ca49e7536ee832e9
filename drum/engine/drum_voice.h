// One voice per track: plays the track's sample resampled by linear
// interpolation, forwards or backwards between its start and end points,
// once or looped, with a velocity gain and a fade on release; and holds the
// smoothed bus gains of the mixer.
//
// The render owns the voice. Other threads touch only the shared fields:
// request (note requests from the play switch), the gains computed from the
// settings, the start and end points and position (re-clamped when the
// sample points change), the meters, and, under the edit lock, the sample.
#pragma once

#include <atomic>
#include <cstdint>

#include "drum/engine/shared_float.h"

namespace vemo::drum {

struct DrumSample;
struct TrackSettings;

// A stop or choke arriving while a start waits for the voice's next tick
// joins it (start, then stop) instead of replacing it: a note-off landing on
// the sample of a note-on (a fill's hit on the next step's boundary) must
// not swallow the hit.
enum VoiceRequest : int {
  kRequestNone = -1,
  kRequestStop = 0,
  kRequestStart = 1,
  kRequestChoke = 2,
  kRequestStartThenStop = 3,
  kRequestStartThenChoke = 4
};

// Everything a voice's gain update reads (compared bit for bit: the same
// bits give the same gains).
struct VoiceGainInputs {
  const DrumSample* sample = nullptr;
  float sampleRate = 0.0f;  // the sample's own
  float pan = 0.0f, phaseInvert = 0.0f, synthSampleMix = 0.0f, synthOn = 0.0f;
  float eqOnSample = 0.0f, eqOnSynth = 0.0f;
  float levelGain = 0.0f, send1Gain = 0.0f, send2Gain = 0.0f;
  float tuneVelocity = 0.0f, pitchRatio = 0.0f;
  int velocity = 0, hostSampleRate = 0, scaleMask = 0;
  int unused = 0;  // no padding: the record is compared byte for byte
};
static_assert(sizeof(VoiceGainInputs) == sizeof(void*) + 16 * sizeof(float));

struct DrumVoice {
  int track = 0;
  int note = 24;
  bool held = false;
  uint64_t startTime = 0;
  int velocity = 0;
  bool active = false;
  SharedFloat position{-1.0f};  // in frames; below 0 the voice is stopped
  SharedFloat levelGain{0.0f};
  SharedFloat send1Gain{0.0f};
  SharedFloat send2Gain{0.0f};
  float gainL = 0.0f, gainR = 0.0f;
  float send1L = 0.0f, send1R = 0.0f;
  float send2L = 0.0f, send2R = 0.0f;
  float rate = 0.0f;
  SharedFloat peakL{0.0f}, peakR{0.0f};
  std::atomic<int> request{kRequestNone};
  bool releasing = false;
  bool restartPending = false;
  float fade = 1.0f;
  float velGainTarget = 0.0f;
  float velGain = 0.0f;
  float velGainSmooth = 0.0f;
  float restartPos = -1.0f;
  // The attached sample; changed only under the edit lock (atomic all the
  // same, so a render let in by an abandoned-lock recovery reads a whole
  // pointer to a complete record). sampleIndex is its place in the list.
  int sampleIndex = -1;
  std::atomic<const DrumSample*> sample{nullptr};
  SharedFloat startPos{0.0f}, endPos{0.0f};
  std::atomic<bool> loading{false};
  float sampleGain = 0.0f, synthGain = 0.0f;
  bool stepHeld = false;
  // The inputs of the last gain update, and whether it moved nothing: then
  // an update that finds the same inputs would move nothing either.
  VoiceGainInputs gainInputs;
  bool gainsAtRest = false;

  // The voice defaults (stopped, no sample, gains 0, note 24); keeps the track.
  void reset();

  void requestNote(VoiceRequest what) {
    if (what == kRequestStop || what == kRequestChoke) {
      int waiting = kRequestStart;
      const int joined = what == kRequestStop ? kRequestStartThenStop : kRequestStartThenChoke;
      if (request.compare_exchange_strong(waiting, joined, std::memory_order_relaxed)) return;
    }
    request.store(what, std::memory_order_relaxed);
  }

  // Note-on: velocity and the velocity gain it asks for, then a start request.
  void noteOn(int noteNumber, int noteVelocity, float levelVelocity, uint64_t now);

  // The next output sample (−1..1 before the mixer's gains). Only for a voice
  // with a sample that is not loading. Sample by sample by the whole law:
  // the reference that render is held to.
  float tick(const TrackSettings& settings);

  // The next `count` output samples into out, exactly as `count` ticks
  // would give them; the settings are read once, and a request is taken
  // at the first sample only (one that another thread makes meanwhile
  // waits for the next run). False when every sample of the run is 0
  // from its first on (the voice is stopped with no request waiting, is
  // past the end of its sample, or has no sample data): then it wrote
  // nothing.
  bool render(const TrackSettings& settings, float* out, int count);

  // render's work; with inside, the stretches where the voice sounds inside
  // its sample's range, not releasing, take a path with nothing left to
  // decide per sample (four samples at a time).
  bool play(const TrackSettings& settings, float* out, int count, bool inside);

  // Stopped with no request waiting and its velocity gain standing: render
  // would write nothing and change nothing (the mixer may leave it out).
  bool still() const;

  // A start, stop or choke request taken at the sample where the voice
  // stands at pos (which a start may move).
  void takeRequest(int what, const TrackSettings& settings, float& pos, int frames);

  // Recomputes startPos and endPos from the track's sample points and stops
  // the voice when its position falls outside them. May write the clamped
  // points back into the settings.
  void clampStartAndEnd(TrackSettings& settings);

  // The play increment from tune velocity, velocity, the track's scale
  // (a 12-bit mask of semitones, 0 when not quantised), its pitch ratio, and
  // the sample's rate against the host's.
  void updateRate(const TrackSettings& settings, uint16_t scaleMask, float pitchRatio,
                  int hostSampleRate);
};

// The gain of a track level: 200^level / 100, or 1e-6 (silence) when the
// level is 0.01 or less or the track is muted.
float levelGainOf(float level, bool muted);
// The gain of a send amount: 200^send / 200, or 1e-6 at 0.01 or less.
float sendGainOf(float send);

// The semitone offset of a velocity pitch offset quantised to a scale.
float quantiseToScale(float semitones, uint16_t scaleMask);

}  // namespace vemo::drum
