// Decoding WAV and AIFF file images into the drum machine's sample format:
// signed 16-bit mono frames at the file's own sample rate.
//
// The readers trust no number in the file. Every field is checked against the
// image before it is read; a sound-data chunk that claims more bytes than the
// image holds is read as far as whole frames are there. On failure the
// decoders return false and leave `sample` exactly as it was; nothing is
// thrown (running out of memory is a failure too).
//
// Accepted: 1 or 2 channels (stereo is mixed down, see sample_conversion.h),
// sample rates from 1 Hz to 1 MHz.
//
// WAV (first "fmt" with format tag 1 or 3 found from offset 12, then the first
// "data" after it):
//   IEEE float, 32-bit (64-bit when the format says 64 bits per sample);
//   integer PCM: block align 3 or 6 is 24-bit (upper 16 bits kept), otherwise
//   8 bits per sample is unsigned 8-bit ((byte - 128) * 256), 32 bits per
//   sample is 32-bit (upper 16 bits kept), anything else is 16-bit.
//   No "data" chunk: success with no frames.
// AIFF ("FORM" ... "AIFF", first "COMM" from offset 12, then the first "SSND"
// after it, whose offset field must be 0):
//   8-, 16- and 24-bit big-endian two's complement; any other sample size, or
//   no "SSND" chunk, is success with no frames.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vemo::drum {

struct DecodedSample {
  std::vector<int16_t> frames;  // mono
  float sampleRate = 44100.0f;
};

bool decodeWave(std::span<const uint8_t> file, DecodedSample& sample) noexcept;
bool decodeAiff(std::span<const uint8_t> file, DecodedSample& sample) noexcept;

// The reader choice of a track's sample load: paths shorter than 5 characters and
// paths ending in ".mp3" fail; ".aif", ".aiff", ".AIF", ".AIFF" endings decode as AIFF;
// otherwise bytes 8..11 "WAVE" decode as WAV; anything else fails.
bool decodeSampleFile(std::string_view path, std::span<const uint8_t> file,
                      DecodedSample& sample) noexcept;

}  // namespace vemo::drum
