// The render loop and mixer: one host block turned into audio.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "drum/engine/drum_sample.h"
#include "drum/engine/vemo_drums.h"
#include "dsp/denormals.h"
#include "dsp/smoothing.h"

namespace vemo::drum {
namespace {

// One smoothing step toward a target, skipped when the difference is tiny.
inline void approach(float& value, float target) {
  dsp::smoothTowardSkippingTiny(value, target, 0.01f);
}

inline void clear(float* samples, int32_t frames) {
  if (samples != nullptr) std::memset(samples, 0, sizeof(float) * static_cast<size_t>(frames));
}

}  // namespace

void VemoDrums::processReplacing(float** /*inputs*/, float** outputs, int32_t frames) {
  if (outputs == nullptr || frames <= 0) return;
  dsp::ScopedFlushDenormals flushDenormals;
  const int outputCount = std::clamp(cEffect.numOutputs, 0, kMaxOutputs);
  float* piece[kMaxOutputs] = {};
  // Blocks longer than the hosted plug-ins' buffers are rendered in pieces.
  for (int32_t done = 0; done < frames; done += kMaxRenderFrames) {
    const int32_t length = std::min(frames - done, kMaxRenderFrames);
    for (int o = 0; o < outputCount; ++o) {
      piece[o] = outputs[o] != nullptr ? outputs[o] + done : nullptr;
    }
    pieceStart_ = done;
    renderBlock(piece, length);
  }
}

void VemoDrums::silence(float* const* outputs, int32_t frames) {
  const int outputCount = std::clamp(cEffect.numOutputs, 0, kMaxOutputs);
  for (int o = 0; o < outputCount; ++o) clear(outputs[o], frames);
}

HostedSlot* VemoDrums::readySlot(SlotIndex slot) const {
  HostedSlot* plugin = slots_[slot];
  return plugin != nullptr && plugin->isReady() ? plugin : nullptr;
}

void VemoDrums::renderBlock(float* const* outputs, int32_t frames) {
  if (outputs[0] == nullptr || outputs[1] == nullptr) return;
  if (!editLock_.enterRender()) {
    silence(outputs, frames);
    return;
  }
  // An audio export drives the engine itself: the host hears silence. (The
  // export raises its flag before it waits for a running render, and the
  // render marks itself busy before it looks: one of them sees the other.)
  if (exportRunning_.load()) {
    editLock_.leaveRender();
    silence(outputs, frames);
    return;
  }
  vst::VstTimeInfo* time = getTimeInfo(0xffff);
  if (time == nullptr) {
    editLock_.leaveRender();
    silence(outputs, frames);
    return;
  }
  renderEngine(outputs, frames, time, multiOutput_);
  editLock_.leaveRender();
}

void VemoDrums::renderEngine(float* const* outputs, int32_t frames, vst::VstTimeInfo* time,
                             bool perTrackOutputs) {
  float* left = outputs[0];
  float* right = outputs[1];

  // Per-track and send outputs of the multi-output build.
  const int n = trackCount_;
  MixRouting routing;
  routing.left = left;
  routing.right = right;
  float* sendOutputs[4] = {};
  if (perTrackOutputs) {
    for (int t = 0; t < n; ++t) {
      routing.trackOutputs[t] = outputs[2 + t];
      routing.anyTrackOutput = routing.anyTrackOutput || outputs[2 + t] != nullptr;
    }
    for (int k = 0; k < 4; ++k) sendOutputs[k] = outputs[2 + n + k];
  }

  // The step clock selects the time info in force (the host's, or its own
  // under the companion host), advances the transport and appends this
  // block's step events to events_.
  currentTimeInfo_ = runSequencer(time, frames);
  // The slots' plug-ins of this block (taken once; they stay valid until
  // endBlock) and the time info they are answered with.
  effectSlots_.beginBlock(*currentTimeInfo_, slots_);

  // The hosted instrument hears this block's notes and values and renders
  // the whole block first; each track's synth part reads its output 2 + t
  // (none past the instrument's outputs: that track's synth part is silent).
  if (slots_[kInstrumentSlot] == nullptr) instrument_.discard();
  HostedSlot* instrument = readySlot(kInstrumentSlot);
  if (instrument != nullptr) {
    instrument_.deliver(*instrument, frames);
    instrument->process(frames);
    for (int t = 0; t < n; ++t) {
      routing.instrumentChannels[t] = instrument->outputBuffer(kInstrumentFirstChannel + t);
    }
  }

  // Send plug-ins that are loaded and ready receive the send buses.
  HostedSlot* sends[2] = {readySlot(kSend1Slot), readySlot(kSend2Slot)};
  for (int s = 0; s < 2; ++s) {
    if (sends[s] == nullptr) continue;
    routing.sendInputs[2 * s] = sends[s]->inputBuffer(0);
    routing.sendInputs[2 * s + 1] = sends[s]->inputBuffer(1);
  }

  routing.soloTrack = soloTrack_.load(std::memory_order_relaxed);
  // Tracks whose gains rest with the inputs of their last update: their
  // updates are left out in this block while their velocity (the one input
  // the render itself changes, at a note-on) stays. Another thread's change
  // of an input is taken at the next block's start (it never had a sample of
  // its own).
  uint32_t settled = 0;
  for (int v = 0; v < n; ++v) {
    if (gainsSettled(v)) settled |= 1u << v;
  }
  const uint32_t inUse = (1u << n) - 1u;
  bool dispatched = false;  // an event of this block may have changed a velocity
  // The block in runs: the first sample of a run takes every per-sample
  // step (the gain update every 16 samples, one host event moved into the
  // queue, the events due dispatched); the samples after it, up to the next
  // of these, only sound.
  bool silent = true;  // nothing reached the master pair
  for (int32_t i = 0; i < frames;) {
    float fade[kMaxRun];
    if (++gainCounter_ > 15) {
      gainCounter_ = 0;
      // (The voices past the tracks in use never sound.)
      const bool anyToUpdate = settled != inUse || dispatched;
      for (int v = 0; v < n && anyToUpdate; ++v) {
        const DrumVoice& voice = voices_[v];
        if (((settled >> v) & 1u) != 0 && voice.velocity == voice.gainInputs.velocity) continue;
        updateVoiceGains(v);
        settled = voice.gainsAtRest ? settled | 1u << v : settled & ~(1u << v);
      }
    }
    moveOneHostEvent(frames);
    fade[0] = stepVoiceFade();
    events_.advanceSample([this, &dispatched](const EngineEvent& event) {
      dispatched = true;
      dispatch(event);
    });

    int quiet = std::min({frames - i - 1, kMaxRun - 1, 15 - gainCounter_});
    if (!midiRing_.empty()) quiet = 0;
    quiet = events_.samplesBeforeNextDue(quiet);
    events_.skipQuietSamples(quiet);
    gainCounter_ += quiet;
    if (std::fabs(1.0f - voiceFade_) > 1e-6f) {
      for (int k = 1; k <= quiet; ++k) fade[k] = stepVoiceFade();
    } else {
      std::fill_n(fade + 1, quiet, voiceFade_);  // it stands
    }
    silent = mixRun(i, quiet + 1, fade, routing) && silent;
    i += quiet + 1;
  }

  silent = !mixSendReturns(outputs, sendOutputs, frames) && silent;
  applyMasterLevel(left, right, frames, silent);
  eq_.applyPending(n);
  eq_.processMaster(masterEqOn_, left, right, frames);
  runInserts(left, right, frames);
  effectSlots_.endBlock();
  if (editorOpen_) updateMasterMeters(left, right, frames);
}

float VemoDrums::stepVoiceFade() {
  if (std::fabs(1.0f - voiceFade_) > 1e-6f) voiceFade_ += (1.0f - voiceFade_) * 0.002f;
  return voiceFade_;
}

void VemoDrums::equaliseRun(float (*chain)[kMaxRun], int length, uint32_t silentTracks) {
  eq_.processTrackRun(trackCount_, eqActive_, chain, length, silentTracks);
}

bool VemoDrums::sourcesAsleep(int t, const float* instrumentChannel) const {
  const DrumVoice& voice = voices_[t];
  const bool synthOn = tracks_.isOn(t, Setting::SynthOn);
  if (synthOn && instrumentChannel != nullptr) return false;  // its synth part sounds
  // The voice as trackSources renders it: with a sample that is not
  // loading, unless synth on leaves the sample part out.
  const bool renders = voice.sample.load(std::memory_order_relaxed) != nullptr &&
                       !voice.loading.load(std::memory_order_relaxed) &&
                       (!synthOn || tracks_.synthSampleMix[t] > 0.0f);
  return !renders || voice.still();
}

namespace {

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int __attribute__((vector_size(16)));

// A track's peak meter over a run of its bus values (none: the track adds
// nothing), with the editor's decay after every sample when it is open.
inline void meterRun(SharedFloat& meter, const float* values, int length, bool decay) {
  float peak = meter;
  if (values == nullptr && !(decay && peak > 0.00001f)) return;  // it stands
  const float before = peak;
  int k = 0;
  if (values != nullptr && !decay) {
    // Without the decay the meter is the largest magnitude, four at a time
    // (a NaN is passed over, as in the scalar comparison).
    Lanes most = {peak, peak, peak, peak};
    const LaneMask magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    for (; k + 4 <= length; k += 4) {
      Lanes v;
      std::memcpy(&v, values + k, sizeof(v));
      v = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & magnitude);
      most = v > most ? v : most;
    }
    for (int lane = 0; lane < 4; ++lane) peak = most[lane] > peak ? most[lane] : peak;
  }
  for (; k < length; ++k) {
    if (values != nullptr && std::fabs(values[k]) > peak) peak = std::fabs(values[k]);
    if (decay && peak > 0.00001f) peak = peak * 0.9999f;
  }
  if (peak != before) meter = peak;
}

// Whether every sample of a run is 0.
inline bool allZero(const float* values, int length) {
  bool zero = true;
  for (int k = 0; k < length; ++k) zero = zero && values[k] == 0.0f;
  return zero;
}

}  // namespace

bool VemoDrums::mixRun(int32_t i, int length, const float* fade, const MixRouting& routing) {
  const int n = trackCount_;
  float direct[kMaxTracks][kMaxRun];
  float chain[kMaxTracks][kMaxRun];
  bool gives[kMaxTracks];
  // A track asleep in this run gives exactly 0 and changes nothing by it:
  // its sources give nothing and change nothing, its equaliser is off or
  // silent. It is left out of everything below (its rows stay unwritten).
  const uint32_t eqSilent = eq_.silentTracks(n, eqActive_);
  uint32_t asleep = 0;
  bool anyEq = false;
  for (int t = 0; t < n; ++t) {
    anyEq = anyEq || eqActive_[t] != 0.0f;
    if (((eqSilent >> t) & 1u) != 0 && sourcesAsleep(t, routing.instrumentChannels[t])) {
      asleep |= 1u << t;
    }
  }
  const uint32_t awake = ((1u << n) - 1u) & ~asleep;
  for (uint32_t bits = awake; bits != 0; bits &= bits - 1) {
    const int t = std::countr_zero(bits);
    gives[t] = trackSources(t, i, length, fade, routing.instrumentChannels[t], direct[t], chain[t]);
  }
  if (anyEq) {
    // A track that gives nothing still runs its equaliser on 0.
    for (uint32_t bits = awake; bits != 0; bits &= bits - 1) {
      const int t = std::countr_zero(bits);
      if (gives[t]) continue;
      std::fill_n(direct[t], length, 0.0f);
      std::fill_n(chain[t], length, 0.0f);
    }
    if (asleep == ((1u << n) - 1u)) {
      eq_.passSilentRun(length);  // every equaliser off or silent on 0
    } else {
      equaliseRun(chain, length, asleep);
    }
  }
  // An asleep track's own output holds 0 and its meters fall.
  if (routing.anyTrackOutput || editorOpen_) {
    for (uint32_t bits = asleep; bits != 0; bits &= bits - 1) {
      const int t = std::countr_zero(bits);
      if (routing.trackOutputs[t] != nullptr)
        std::fill_n(routing.trackOutputs[t] + i, length, 0.0f);
      if (editorOpen_) {
        meterRun(voices_[t].peakL, nullptr, length, true);
        meterRun(voices_[t].peakR, nullptr, length, true);
      }
    }
  }

  // The export's fade moves on once per sample, for every track alike.
  float exportGain[kMaxRun];
  if (exportTail_) {
    for (int k = 0; k < length; ++k) {
      exportGain[k] = exportFade_;
      if (exportFade_ > 1e-6f) exportFade_ *= 0.995f;
    }
  }

  // The buses: master L/R, send 1 L/R, send 2 L/R (cleared when the first
  // track adds to them).
  float bus[6][kMaxRun];
  bool anyBus = false;
  const bool anySend = routing.sendInputs[0] != nullptr || routing.sendInputs[1] != nullptr ||
                       routing.sendInputs[2] != nullptr || routing.sendInputs[3] != nullptr;
  const int buses = anySend ? 6 : 2;
  for (uint32_t bits = awake; bits != 0; bits &= bits - 1) {
    const int t = std::countr_zero(bits);
    DrumVoice& voice = voices_[t];
    const bool eq = eqActive_[t] != 0.0f;
    float* trackOutput = routing.trackOutputs[t] != nullptr ? routing.trackOutputs[t] + i : nullptr;
    // A resting equaliser that gives exactly 0 leaves the track silent.
    if (!gives[t] && (!eq || allZero(chain[t], length))) {
      // A silent track adds nothing and raises no meter.
      if (trackOutput != nullptr) std::fill_n(trackOutput, length, 0.0f);
      if (editorOpen_) {
        meterRun(voice.peakL, nullptr, length, true);
        meterRun(voice.peakR, nullptr, length, true);
      }
      continue;
    }
    const bool heard =
        (routing.soloTrack < 0 || t == routing.soloTrack) && !tracks_.isOn(t, Setting::Mute);
    float out[kMaxRun];
    if (eq) {
      for (int k = 0; k < length; ++k) out[k] = direct[t][k] + chain[t][k];
    } else {
      std::copy_n(direct[t], length, out);
    }
    if (exportTail_) {
      for (int k = 0; k < length; ++k) out[k] *= exportGain[k];  // the last frames of an export
    }
    if (trackOutput != nullptr) std::copy_n(out, length, trackOutput);
    if (!heard) {
      if (editorOpen_) {
        meterRun(voice.peakL, nullptr, length, true);
        meterRun(voice.peakR, nullptr, length, true);
      }
      continue;
    }
    if (!anyBus) {
      for (int b = 0; b < buses; ++b) std::fill_n(bus[b], length, 0.0f);
      anyBus = true;
    }
    // A sample of 0 adds nothing to a bus (x + 0 is x) and raises no meter.
    const float gainL = voice.gainL;
    const float gainR = voice.gainR;
    float outL[kMaxRun];
    float outR[kMaxRun];
    for (int k = 0; k < length; ++k) {
      outL[k] = out[k] * gainL;
      outR[k] = out[k] * gainR;
      bus[0][k] += outL[k];
      bus[1][k] += outR[k];
    }
    if (anySend) {
      const float send[4] = {voice.send1L, voice.send1R, voice.send2L, voice.send2R};
      for (int b = 0; b < 4; ++b) {
        for (int k = 0; k < length; ++k) bus[2 + b][k] += out[k] * send[b];
      }
    }
    meterRun(voice.peakL, outL, length, editorOpen_);
    meterRun(voice.peakR, outR, length, editorOpen_);
  }
  if (!anyBus) {
    for (int b = 0; b < buses; ++b) std::fill_n(bus[b], length, 0.0f);
  }
  std::copy_n(bus[0], length, routing.left + i);
  std::copy_n(bus[1], length, routing.right + i);
  for (int b = 0; b < 4; ++b) {
    if (routing.sendInputs[b] != nullptr)
      std::copy_n(bus[2 + b], length, routing.sendInputs[b] + i);
  }
  return !anyBus;
}

namespace {

// What a gain update writes, to see whether it moved anything.
struct VoiceGainOutputs {
  float gains[8];
  float eqActive;
  float rate;
};

VoiceGainOutputs gainOutputsOf(const DrumVoice& voice, float eqActive) {
  return {{voice.sampleGain, voice.synthGain, voice.gainL, voice.gainR, voice.send1L, voice.send1R,
           voice.send2L, voice.send2R},
          eqActive,
          voice.rate};
}

}  // namespace

VoiceGainInputs VemoDrums::gainInputsOf(int v) const {
  const DrumVoice& voice = voices_[v];
  const int t = v;
  VoiceGainInputs in;
  in.sample = voice.sample.load(std::memory_order_acquire);
  in.sampleRate = in.sample != nullptr ? in.sample->sampleRate : 0.0f;
  in.pan = tracks_.get(t, Setting::Pan);
  in.phaseInvert = tracks_.phaseInvert[t];
  in.synthSampleMix = tracks_.synthSampleMix[t];
  in.synthOn = tracks_.get(t, Setting::SynthOn);
  in.eqOnSample = tracks_.eqOnSample[t];
  in.eqOnSynth = tracks_.eqOnSynth[t];
  in.levelGain = voice.levelGain;
  in.send1Gain = voice.send1Gain;
  in.send2Gain = voice.send2Gain;
  in.tuneVelocity = tracks_.get(t, Setting::TuneVelocity);
  in.pitchRatio = pitchRatio_[t];
  in.velocity = voice.velocity;
  in.hostSampleRate = sampleRateInt_.load(std::memory_order_relaxed);
  in.scaleMask = scaleMask_[t].load(std::memory_order_relaxed);
  return in;
}

bool VemoDrums::gainsSettled(int v) const {
  const VoiceGainInputs in = gainInputsOf(v);
  return voices_[v].gainsAtRest && std::memcmp(&in, &voices_[v].gainInputs, sizeof(in)) == 0;
}

void VemoDrums::updateVoiceGains(int v) {
  DrumVoice& voice = voices_[v];
  const int t = v;
  const VoiceGainInputs in = gainInputsOf(v);
  // At rest with the same inputs: the update would move nothing.
  if (voice.gainsAtRest && std::memcmp(&in, &voice.gainInputs, sizeof(in)) == 0) return;

  const VoiceGainOutputs before = gainOutputsOf(voice, eqActive_[t]);
  voiceGainUpdate(v, [](float& value, float target) { approach(value, target); });
  const VoiceGainOutputs after = gainOutputsOf(voice, eqActive_[t]);
  voice.gainInputs = in;
  voice.gainsAtRest = std::memcmp(&before, &after, sizeof(before)) == 0;
}

void VemoDrums::jumpVoiceGains(int v) {
  voiceGainUpdate(v, [](float& value, float target) { value = target; });
  voices_[v].gainsAtRest = false;
}

template <typename Move>
void VemoDrums::voiceGainUpdate(int v, Move approach) {
  DrumVoice& voice = voices_[v];
  const int t = v;

  // The setting belongs to the host and the editor: the render clamps its
  // own copy and never writes it back (a write landing between a read and
  // a write-back would be lost).
  float pan = tracks_.get(t, Setting::Pan);
  pan = std::isnan(pan) ? 0.5f : std::clamp(pan, 0.0f, 1.0f);

  const float sign = tracks_.phaseInvert[t] != 0.0f ? -1.0f : 1.0f;
  float sampleTarget = sign;
  float synthTarget = sign;
  const float mixSetting = tracks_.synthSampleMix[t];
  const float m = std::isnan(mixSetting) ? 0.5f : std::clamp(mixSetting, 0.000001f, 0.999999f);
  if (tracks_.isOn(t, Setting::SynthOn)) {
    if (m <= 0.5f) {
      sampleTarget = sign * (m <= 0.25f ? m : 3.0f * m - 0.5f);
    } else {
      synthTarget = sign * (m >= 0.75f ? 1.0f - m : 2.5f - 3.0f * m);
    }
  }
  approach(voice.sampleGain, sampleTarget);
  approach(voice.synthGain, synthTarget * 0.5f);

  eqActive_[t] = tracks_.eqOnSample[t] + tracks_.eqOnSynth[t];
  voice.updateRate(tracks_, scaleMask_[t].load(std::memory_order_relaxed), pitchRatio_[t],
                   sampleRateInt_.load(std::memory_order_relaxed));

  const float L = voice.levelGain;
  const float S1 = L * voice.send1Gain;
  const float S2 = L * voice.send2Gain;
  if (pan <= 0.5f) {
    approach(voice.gainL, L);
    approach(voice.send1L, S1);
    approach(voice.send2L, S2);
    const float p = pan <= 0.25f ? pan : 3.0f * pan - 0.5f;
    approach(voice.gainR, p * L);
    approach(voice.send1R, p * S1);
    approach(voice.send2R, p * S2);
  } else {
    approach(voice.gainR, L);
    approach(voice.send1R, S1);
    approach(voice.send2R, S2);
    const float p = pan >= 0.75f ? 1.0f - pan : 2.5f - 3.0f * pan;
    approach(voice.gainL, p * L);
    approach(voice.send1L, p * S1);
    approach(voice.send2L, p * S2);
  }
}

bool VemoDrums::trackSources(int t, int32_t i, int length, const float* fade,
                             const float* instrumentChannel, float* direct, float* chainIn) {
  DrumVoice& voice = voices_[t];
  const bool synthOn = tracks_.isOn(t, Setting::SynthOn);
  const bool hasSynth = synthOn && instrumentChannel != nullptr;

  float samplePart[kMaxRun];
  bool hasSample = false;
  if (voice.sample.load(std::memory_order_relaxed) != nullptr &&
      !voice.loading.load(std::memory_order_relaxed)) {
    voice.active = true;
    if (!synthOn || tracks_.synthSampleMix[t] > 0.0f) {
      hasSample = voice.render(tracks_, samplePart, length);
    }
  }
  if (!hasSample && !hasSynth) return false;

  if (hasSample) {
    const float gain = voice.sampleGain;
    for (int k = 0; k < length; ++k) samplePart[k] = samplePart[k] * fade[k] * gain;
  } else {
    std::fill_n(samplePart, length, 0.0f);
  }
  float synthPart[kMaxRun];
  if (hasSynth) {
    const float gain = voice.synthGain;
    for (int k = 0; k < length; ++k) synthPart[k] = instrumentChannel[i + k] * fade[k] * gain;
  } else {
    std::fill_n(synthPart, length, 0.0f);
  }

  // Each part goes either past the equaliser or through it.
  const bool sampleDirect = tracks_.eqOnSample[t] == 0.0f;
  const bool synthDirect = !synthOn || tracks_.eqOnSynth[t] == 0.0f;
  float* const sampleTo = sampleDirect ? direct : chainIn;
  float* const sampleOther = sampleDirect ? chainIn : direct;
  std::copy_n(samplePart, length, sampleTo);
  std::fill_n(sampleOther, length, 0.0f);
  float* const synthTo = synthDirect ? direct : chainIn;
  for (int k = 0; k < length; ++k) synthTo[k] += synthPart[k];
  return true;
}

bool VemoDrums::mixSendReturns(float* const* outputs, float* const* sendOutputs, int32_t frames) {
  bool added = false;
  for (int s = 0; s < 2; ++s) {
    float* pairL = sendOutputs[2 * s];
    float* pairR = sendOutputs[2 * s + 1];
    HostedSlot* plugin = slots_[s == 0 ? kSend1Slot : kSend2Slot];
    if (plugin == nullptr || !plugin->isReady()) {
      // An empty slot, or one being replaced, returns nothing.
      clear(pairL, frames);
      clear(pairR, frames);
      continue;
    }
    float* returnL = plugin->outputBuffer(0);
    float* returnR = plugin->outputBuffer(1);
    if (returnL == nullptr || returnR == nullptr) {
      clear(pairL, frames);
      clear(pairR, frames);
      continue;
    }
    if (slotEnabled_[s] != 0.0f) {
      plugin->process(frames);
    } else {
      clear(returnL, frames);
      clear(returnR, frames);
    }
    for (int32_t i = 0; i < frames; ++i) {
      outputs[0][i] += returnL[i];
      outputs[1][i] += returnR[i];
    }
    added = true;
    if (pairL != nullptr) std::memcpy(pairL, returnL, sizeof(float) * static_cast<size_t>(frames));
    if (pairR != nullptr) std::memcpy(pairR, returnR, sizeof(float) * static_cast<size_t>(frames));
  }
  return added;
}

void VemoDrums::applyMasterLevel(float* left, float* right, int32_t frames, bool silent) {
  const float target = masterLevelGain(levelTable_, masterLevel_);
  float gain = masterGain_;
  constexpr float kMost = std::numeric_limits<float>::max();
  if (silent && gain >= 0.0f && gain <= kMost && target >= 0.0f && target <= kMost) {
    // A gain between two finite values of at least 0 leaves a block of +0
    // as it is: only the gain moves (until it stands).
    for (int32_t i = 0; i < frames && std::fabs(target - gain) > 1e-6f; ++i) {
      gain += (target - gain) * 0.0002f;
    }
    masterGain_ = gain;
    return;
  }
  for (int32_t i = 0; i < frames; ++i) {
    if (std::fabs(target - gain) > 1e-6f) gain += (target - gain) * 0.0002f;
    left[i] *= gain;
    right[i] *= gain;
  }
  masterGain_ = gain;
}

void VemoDrums::runInserts(float* left, float* right, int32_t frames) {
  for (int k = 0; k < 2; ++k) {
    const SlotIndex slot = k == 0 ? kInsert1Slot : kInsert2Slot;
    HostedSlot* plugin = readySlot(slot);
    if (plugin == nullptr || slotEnabled_[slot] == 0.0f) continue;
    float* inL = plugin->inputBuffer(0);
    float* inR = plugin->inputBuffer(1);
    float* outL = plugin->outputBuffer(0);
    float* outR = plugin->outputBuffer(1);
    if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) continue;
    const size_t bytes = sizeof(float) * static_cast<size_t>(frames);
    std::memcpy(inL, left, bytes);
    std::memcpy(inR, right, bytes);
    plugin->process(frames);
    std::memcpy(left, outL, bytes);
    std::memcpy(right, outR, bytes);
  }
}

void VemoDrums::updateMasterMeters(const float* left, const float* right, int32_t frames) {
  const float* channels[2] = {left, right};
  for (int c = 0; c < 2; ++c) {
    float peak = meters_.peak[c];
    float hold = meters_.hold[c];
    int& counter = meters_.holdCounter[c];
    for (int32_t i = 0; i < frames; ++i) {
      const float a = std::fabs(channels[c][i]);
      if (a > peak) {
        peak = a;
      } else if (peak > 0.00001f) {
        peak *= 0.9999f;
      }
      if (a > hold) {
        hold = a;
        counter = 50000;
      } else if (counter > 0) {
        if (hold > 0.00001f) hold *= 0.99999f;
        if (--counter == 0) hold = 0.0f;
      }
    }
    meters_.peak[c] = peak;
    meters_.hold[c] = hold;
  }
}

}  // namespace vemo::drum
