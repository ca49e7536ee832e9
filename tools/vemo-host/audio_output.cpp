/*
 * Opens an ALSA playback stream and wraps it as an AudioOutput. openAudioOutput silences
 * alsa-lib's error printing, asks for interleaved stereo float at the given rate and falls back to
 * signed 16-bit, then reads back the buffer and period sizes. AlsaOutput owns the PCM handle,
 * converts to 16-bit in bounded pieces when needed, and drops and closes the stream when
 * destroyed.
 */
#include "tools/vemo-host/audio_output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vemo::host {

namespace {

// alsa-lib prints its configuration errors on stderr (a machine without a
// sound card gets a page of them); the caller reports one clear line instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaOutput final : public AudioOutput {
 public:
  // converted_ holds one block of 16-bit samples, two per frame; float output needs no conversion
  // buffer.
  AlsaOutput(snd_pcm_t* pcm, std::string name, bool asFloat, int32_t bufferFrames, int32_t block)
      : pcm_(pcm),
        name_(std::move(name)),
        asFloat_(asFloat),
        bufferFrames_(bufferFrames),
        converted_(asFloat ? 0 : static_cast<size_t>(block) * 2) {}
  ~AlsaOutput() override {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  bool write(const float* interleaved, int32_t frames) override {
    while (frames > 0) {
      // Float goes to the device in one call; 16-bit goes in pieces no larger than the conversion
      // buffer.
      const int32_t chunk =
          asFloat_ ? frames
                   : std::min<int32_t>(frames, static_cast<int32_t>(converted_.size() / 2));
      const void* data = interleaved;
      if (!asFloat_) {
        for (int32_t i = 0; i < 2 * chunk; ++i) {
          const float x = std::clamp(interleaved[i], -1.0f, 1.0f);
          // Clamping first keeps out-of-range floats from overflowing int16; 1.0 becomes 32767.
          converted_[i] = static_cast<int16_t>(std::lrint(x * 32767.0f));
        }
        data = converted_.data();
      }
      // snd_pcm_writei may take fewer frames than offered, so the loop advances only by what was
      // written.
      const snd_pcm_sframes_t written =
          snd_pcm_writei(pcm_, data, static_cast<snd_pcm_uframes_t>(chunk));
      if (written < 0) {
        // An underrun (the plug-in or the machine was late) or a suspend:
        // start the stream again and carry on.
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
        continue;
      }
      interleaved += 2 * written;
      frames -= static_cast<int32_t>(written);
    }
    return true;
  }
  int32_t bufferFrames() const override { return bufferFrames_; }
  const std::string& name() const override { return name_; }

 private:
  snd_pcm_t* pcm_;
  std::string name_;
  bool asFloat_;
  int32_t bufferFrames_;
  std::vector<int16_t> converted_;
};

}  // namespace

std::unique_ptr<AudioOutput> openAudioOutput(const std::string& device, double rate,
                                             std::string& error) {
  snd_lib_error_set_handler(quietAlsa);
  snd_pcm_t* pcm = nullptr;
  if (const int code = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0); code < 0) {
    error = "no audio device \"" + device + "\" (" + snd_strerror(code) + ")";
    return nullptr;
  }
  // 50 ms of buffer: short enough that a knob is heard as it turns.
  constexpr unsigned kLatencyMicroseconds = 50000;
  const unsigned sampleRate = static_cast<unsigned>(std::lround(rate));
  bool asFloat = true;
  int code = snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                                sampleRate, 1, kLatencyMicroseconds);
  if (code < 0) {
    asFloat = false;
    code = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                              sampleRate, 1, kLatencyMicroseconds);
  }
  if (code < 0) {
    error = "audio device \"" + device + "\" refuses stereo at " + std::to_string(sampleRate) +
            " Hz (" + snd_strerror(code) + ")";
    snd_pcm_close(pcm);
    return nullptr;
  }
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t period = 0;
  // Without readable parameters, 1/20 s of frames stands in, matching the 50 ms request: 2205
  // frames at 44100 Hz.
  if (snd_pcm_get_params(pcm, &buffer, &period) < 0 || buffer == 0) buffer = sampleRate / 20;
  return std::make_unique<AlsaOutput>(
      pcm, device, asFloat, static_cast<int32_t>(buffer),
      static_cast<int32_t>(std::max<snd_pcm_uframes_t>(period, 512)));
}

}  // namespace vemo::host
