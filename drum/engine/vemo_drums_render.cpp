// The render loop and mixer: one host block turned into audio.
#include <algorithm>
#include <cmath>
#include <cstring>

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
    for (int t = 0; t < n; ++t) routing.trackOutputs[t] = outputs[2 + t];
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
  for (int32_t i = 0; i < frames; ++i) {
    if (++gainCounter_ > 15) {
      gainCounter_ = 0;
      for (int v = 0; v < kMaxTracks; ++v) updateVoiceGains(v);
    }
    moveOneHostEvent(frames);
    if (std::fabs(1.0f - voiceFade_) > 1e-6f) voiceFade_ += (1.0f - voiceFade_) * 0.002f;
    events_.advanceSample([this](const EngineEvent& event) { dispatch(event); });
    mixSample(i, routing);
  }

  mixSendReturns(outputs, sendOutputs, frames);
  applyMasterLevel(left, right, frames);
  eq_.applyPending(n);
  eq_.processMaster(masterEqOn_, left, right, frames);
  runInserts(left, right, frames);
  effectSlots_.endBlock();
  if (editorOpen_) updateMasterMeters(left, right, frames);
}

void VemoDrums::mixSample(int32_t i, const MixRouting& routing) {
  const int n = trackCount_;
  float direct[kMaxTracks];
  float chain[kMaxTracks];
  bool anyEq = false;
  for (int t = 0; t < n; ++t) {
    direct[t] = trackSources(t, i, routing.instrumentChannels[t], chain[t]);
    anyEq = anyEq || eqActive_[t] != 0.0f;
  }
  if (anyEq) eq_.processTracks(n, eqActive_, chain);

  float masterL = 0.0f, masterR = 0.0f;
  float sends[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // send 1 L/R, send 2 L/R
  for (int t = 0; t < n; ++t) {
    float out = eqActive_[t] != 0.0f ? direct[t] + chain[t] : direct[t];
    if (exportTail_) out *= exportFade_;  // the last frames of an audio export
    if (routing.trackOutputs[t] != nullptr) routing.trackOutputs[t][i] = out;
    DrumVoice& voice = voices_[t];
    // A silent track adds nothing (its products would all be 0) and raises
    // no meter.
    if (out != 0.0f && (routing.soloTrack < 0 || t == routing.soloTrack) &&
        !tracks_.isOn(t, Setting::Mute)) {
      const float outL = out * voice.gainL;
      const float outR = out * voice.gainR;
      masterL += outL;
      masterR += outR;
      sends[0] += out * voice.send1L;
      sends[1] += out * voice.send1R;
      sends[2] += out * voice.send2L;
      sends[3] += out * voice.send2R;
      if (std::fabs(outL) > voice.peakL) voice.peakL = std::fabs(outL);
      if (std::fabs(outR) > voice.peakR) voice.peakR = std::fabs(outR);
    }
    if (editorOpen_) {
      if (voice.peakL > 0.00001f) voice.peakL = voice.peakL * 0.9999f;
      if (voice.peakR > 0.00001f) voice.peakR = voice.peakR * 0.9999f;
    }
  }
  routing.left[i] = masterL;
  routing.right[i] = masterR;
  // The export's fade moves on once per sample, for every track alike.
  if (exportTail_ && exportFade_ > 1e-6f) exportFade_ *= 0.995f;
  for (int k = 0; k < 4; ++k) {
    if (routing.sendInputs[k] != nullptr) routing.sendInputs[k][i] = sends[k];
  }
}

void VemoDrums::updateVoiceGains(int v) { voiceGainUpdate(v, approach); }

void VemoDrums::jumpVoiceGains(int v) {
  voiceGainUpdate(v, [](float& value, float target) { value = target; });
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

float VemoDrums::trackSources(int t, int32_t i, const float* instrumentChannel, float& chainIn) {
  DrumVoice& voice = voices_[t];
  const bool synthOn = tracks_.isOn(t, Setting::SynthOn);

  float synthPart = 0.0f;
  if (synthOn && instrumentChannel != nullptr) {
    synthPart = instrumentChannel[i] * voiceFade_ * voice.synthGain;
  }
  float samplePart = 0.0f;
  if (voice.sample.load(std::memory_order_relaxed) != nullptr &&
      !voice.loading.load(std::memory_order_relaxed)) {
    voice.active = true;
    if (!synthOn || tracks_.synthSampleMix[t] > 0.0f) {
      samplePart = voice.tick(tracks_) * voiceFade_ * voice.sampleGain;
    }
  }

  float out = 0.0f;
  chainIn = 0.0f;
  if (tracks_.eqOnSample[t] == 0.0f) {
    out = samplePart;
  } else {
    chainIn = samplePart;
  }
  if (!synthOn || tracks_.eqOnSynth[t] == 0.0f) {
    out += synthPart;
  } else {
    chainIn += synthPart;
  }
  return out;
}

void VemoDrums::mixSendReturns(float* const* outputs, float* const* sendOutputs, int32_t frames) {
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
    if (pairL != nullptr) std::memcpy(pairL, returnL, sizeof(float) * static_cast<size_t>(frames));
    if (pairR != nullptr) std::memcpy(pairR, returnR, sizeof(float) * static_cast<size_t>(frames));
  }
}

void VemoDrums::applyMasterLevel(float* left, float* right, int32_t frames) {
  const float target = masterLevelGain(levelTable_, masterLevel_);
  float gain = masterGain_;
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
