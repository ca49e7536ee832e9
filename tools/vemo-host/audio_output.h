// Sound out of vemo-host edit: an ALSA playback device (the default one
// unless named), written interleaved float stereo in blocks from the
// player's thread. Opening fails with a message when there is no such
// device (a machine without sound hardware); the caller then plays
// silently on the clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemo::host {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Hands frames of interleaved stereo to the device; blocks while the
  // device's buffer is full. Recovers from an underrun by itself. Answers
  // false when the device failed for good.
  virtual bool write(const float* interleaved, int32_t frames) = 0;
  // How far ahead of the speaker the device may run, in frames.
  virtual int32_t bufferFrames() const = 0;
  virtual const std::string& name() const = 0;
};

// Opens ALSA PCM `device` ("default", "null", "hw:0", ...) for stereo
// playback at `rate`. Null with `error` set when it cannot.
std::unique_ptr<AudioOutput> openAudioOutput(const std::string& device, double rate,
                                             std::string& error);

}  // namespace vemo::host
