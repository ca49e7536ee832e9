// Reading WAV files into float channels: 8-bit unsigned, 16-, 24- and 32-bit
// PCM and 32-bit IEEE float, plain or in an extensible format record, any
// number of channels.
//
// The reader trusts no size in the file. It walks the chunks checking each
// against what the file holds, skips unknown chunks and the pad byte after
// odd-sized ones, and reads a data chunk that runs past the end of the file
// as far as whole frames are there. Everything else that does not add up is
// refused with a message; nothing is thrown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tools/wavio/wav_audio.h"

namespace wavio {

// How the samples were stored in the file that was read.
struct WavStoredFormat {
  bool floatingPoint = false;
  std::uint16_t bitsPerSample = 0;
  bool extensible = false;
};

struct WavReadResult {
  WavAudio audio;
  WavStoredFormat stored;
  // Empty on success; otherwise why the file was refused (it names no path:
  // the caller knows which file it asked for).
  std::string error;

  bool ok() const noexcept { return error.empty(); }
};

// Samples are scaled so that the most negative integer is exactly -1:
// value / 128 (8-bit, after removing the 128 offset), / 32768, / 8388608,
// / 2147483648; floats are taken as they are.
WavReadResult readWav(std::span<const std::uint8_t> fileBytes);
WavReadResult readWavFile(const std::filesystem::path& path);

}  // namespace wavio
