// Writing float channels as a WAV file: 32-bit IEEE float, or 16-bit PCM
// rounded to the nearest step and clipped to full scale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/wavio/wav_audio.h"

namespace wavio {

enum class WavSampleFormat {
  Float32,  // format tag 3 with a 'fact' chunk; values written as they are
  Pcm16,    // round(x * 32768), clipped to -32768..32767 (so +1.0 is 32767); NaN is 0
};

struct WavEncodeResult {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success

  bool ok() const noexcept { return error.empty(); }
};

struct WavWriteResult {
  std::string error;  // empty on success; names no path but temporary ones

  bool ok() const noexcept { return error.empty(); }
};

// The whole file in memory.
WavEncodeResult encodeWav(const WavAudio& audio, WavSampleFormat format);

// Writes the file in blocks to a new file beside `path`, then renames it over
// `path`: a failed write (unwritable folder, full disk) reports an error and
// leaves any earlier file at `path` as it was.
WavWriteResult writeWavFile(const std::filesystem::path& path, const WavAudio& audio,
                            WavSampleFormat format);

}  // namespace wavio
