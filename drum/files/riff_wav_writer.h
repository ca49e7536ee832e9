// WAV files of 16-bit PCM samples as the drum machine writes them (audio
// export and track samples):
//
//    0 "RIFF"  4 size of the rest  8 "WAVE"
//   12 "fmt "  16 18  20 format 1 (PCM)  22 channels  24 sample rate
//   28 byte rate (rate × block align)  32 block align (channels × 2)
//   34 16 bits per sample  36 extra size 0
//   38 "data"  42 data size  46 the samples, little-endian, interleaved
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "drum/files/output_file.h"

namespace vemo::drum {

inline constexpr size_t kWavHeaderSize = 46;

// The header of a file with dataBytes bytes of samples.
std::array<uint8_t, kWavHeaderSize> wavHeader(uint16_t channels, uint32_t sampleRate,
                                              uint32_t dataBytes);

// A whole mono or stereo file in memory.
std::vector<uint8_t> wavFileBytes(uint16_t channels, uint32_t sampleRate,
                                  std::span<const int16_t> interleaved);

// Writes a file block by block: the header first with sizes of 0, the
// samples, then the sizes. Nothing is allocated after open. The file is at
// its path only after finish succeeded (output_file.h).
class RiffWavWriter {
 public:
  // Samples converted per write call; longer runs are written in pieces.
  static constexpr size_t kBufferSamples = 8192;

  bool open(const std::string& path, uint16_t channels, uint32_t sampleRate);
  // False on a write failure or when the data would pass the 4 GB a RIFF
  // file can describe; the file is then never put in place.
  bool write(std::span<const int16_t> interleaved);
  bool finish();
  uint32_t dataBytes() const { return dataBytes_; }

 private:
  OutputFile file_;
  uint16_t channels_ = 0;
  uint32_t sampleRate_ = 0;
  uint32_t dataBytes_ = 0;
  bool failed_ = true;
  std::array<uint8_t, 2 * kBufferSamples> bytes_{};
};

}  // namespace vemo::drum
