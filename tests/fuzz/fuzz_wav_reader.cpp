// libFuzzer target: the WAV reader on arbitrary bytes. Whatever it accepts
// must be consistent, and must survive a float write and read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "tools/wavio/wav_reader.h"
#include "tools/wavio/wav_writer.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool sameBits(const wavio::WavAudio& a, const wavio::WavAudio& b) {
  if (a.sampleRate != b.sampleRate || a.channels.size() != b.channels.size()) {
    return false;
  }
  for (std::size_t c = 0; c < a.channels.size(); ++c) {
    if (a.channels[c].size() != b.channels[c].size() ||
        (!a.channels[c].empty() && std::memcmp(a.channels[c].data(), b.channels[c].data(),
                                               a.channels[c].size() * sizeof(float)) != 0)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const wavio::WavReadResult result = wavio::readWav(std::span(data, size));
  if (!result.ok()) {
    require(result.audio.channels.empty());
    return 0;
  }
  const wavio::WavAudio& audio = result.audio;
  require(!audio.channels.empty());
  require(audio.sampleRate >= 1 && audio.sampleRate <= 1'000'000);
  const std::size_t frames = audio.frameCount();
  for (const auto& channel : audio.channels) {
    require(channel.size() == frames);
  }
  // Every sample came from at least one byte of the input.
  require(frames * audio.channels.size() <= size);

  const wavio::WavEncodeResult encoded = wavio::encodeWav(audio, wavio::WavSampleFormat::Float32);
  if (encoded.ok()) {
    const wavio::WavReadResult again = wavio::readWav(encoded.bytes);
    require(again.ok() && sameBits(again.audio, audio));
  }
  // 16-bit samples need less room than floats, so they fit wherever floats do.
  const wavio::WavEncodeResult pcm = wavio::encodeWav(audio, wavio::WavSampleFormat::Pcm16);
  require(pcm.ok() || !encoded.ok());
  return 0;
}
