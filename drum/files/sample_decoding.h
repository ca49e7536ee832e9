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
// Both readers walk the chunk structure (4-byte ID, 4-byte size, body, pad
// byte to an even size) for the chunks they need. A chunk the walk does not
// lead to, because sizes do not add up, is looked for by scanning byte by
// byte for its tag instead, as noted below.
//
// WAV (first "fmt " and first "data" chunk after offset 12; failing the walk,
// the first "fmt" text with a supported format tag from offset 12, and the
// first "data" text after its fields). Format tag 1 (integer PCM), 3 (IEEE
// float), or 0xFFFE (extensible) whose sub-format is one of these two; a
// "fmt " chunk with any other format is refused.
//   IEEE float, 32-bit (64-bit when the format says 64 bits per sample);
//   integer PCM: block align 3 or 6 is 24-bit (upper 16 bits kept), otherwise
//   8 bits per sample is unsigned 8-bit ((byte - 128) * 256), 32 bits per
//   sample is 32-bit (upper 16 bits kept), anything else is 16-bit.
//   No "data" chunk: success with no frames.
// AIFF ("FORM" ... "AIFF", then the first "COMM" and first "SSND" chunk;
// failing the walk, the first "COMM" text from offset 12 and the first
// "SSND" text after its fields). The "SSND" offset field must be 0.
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
