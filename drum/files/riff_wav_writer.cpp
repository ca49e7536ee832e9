/*
 * Produces 16-bit PCM WAV data, either whole in memory through wavFileBytes or streamed through
 * RiffWavWriter; both use wavHeader. The writer's calls go open, then any number of write calls,
 * then finish. open writes a header with zero sizes, write converts samples through the fixed
 * bytes_ buffer in pieces of at most kBufferSamples and counts dataBytes_, and finish rewrites the
 * header at offset 0 with the real size before committing. Once failed_ is set, every later write
 * returns false and finish abandons the file.
 */
#include "drum/files/riff_wav_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vemo::drum {
namespace {

constexpr uint32_t kFormatChunkSize = 18;
constexpr uint16_t kPcm = 1;
constexpr uint16_t kBitsPerSample = 16;
// The RIFF size counts everything after its own field.
constexpr uint32_t kRiffSizeBeforeData = kWavHeaderSize - 8;
// The most data bytes that keep the RIFF size word, 38 plus the data, within 32 bits.
constexpr uint32_t kLargestData = std::numeric_limits<uint32_t>::max() - kRiffSizeBeforeData;

void put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void putTag(uint8_t* at, const char* tag) { std::memcpy(at, tag, 4); }

}  // namespace

std::array<uint8_t, kWavHeaderSize> wavHeader(uint16_t channels, uint32_t sampleRate,
                                              uint32_t dataBytes) {
  // Stereo gives a block align of 4, so at 44100 Hz the byte rate at offset 28 is 176400.
  const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
  std::array<uint8_t, kWavHeaderSize> header{};
  uint8_t* h = header.data();
  putTag(h, "RIFF");
  put32(h + 4, kRiffSizeBeforeData + dataBytes);
  putTag(h + 8, "WAVE");
  putTag(h + 12, "fmt ");
  put32(h + 16, kFormatChunkSize);
  put16(h + 20, kPcm);
  put16(h + 22, channels);
  put32(h + 24, sampleRate);
  put32(h + 28, sampleRate * blockAlign);
  put16(h + 32, blockAlign);
  put16(h + 34, kBitsPerSample);
  put16(h + 36, 0);
  putTag(h + 38, "data");
  put32(h + 42, dataBytes);
  return header;
}

std::vector<uint8_t> wavFileBytes(uint16_t channels, uint32_t sampleRate,
                                  std::span<const int16_t> interleaved) {
  const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
  const std::array<uint8_t, kWavHeaderSize> header = wavHeader(channels, sampleRate, dataBytes);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.resize(kWavHeaderSize + interleaved.size() * 2);
  for (size_t i = 0; i < interleaved.size(); ++i) {
    put16(bytes.data() + kWavHeaderSize + 2 * i, static_cast<uint16_t>(interleaved[i]));
  }
  return bytes;
}

bool RiffWavWriter::open(const std::string& path, uint16_t channels, uint32_t sampleRate) {
  channels_ = channels;
  sampleRate_ = sampleRate;
  dataBytes_ = 0;
  failed_ = channels == 0 || !file_.open(path);
  if (failed_) return false;
  const std::array<uint8_t, kWavHeaderSize> header = wavHeader(channels, sampleRate, 0);
  failed_ = !file_.write(header);
  return !failed_;
}

bool RiffWavWriter::write(std::span<const int16_t> interleaved) {
  if (failed_) return false;
  while (!interleaved.empty()) {
    const size_t count = std::min(interleaved.size(), kBufferSamples);
    // The check subtracts rather than adds, so it cannot itself overflow when dataBytes_ is
    // already near the limit.
    if (kLargestData - dataBytes_ < count * 2) {
      failed_ = true;
      return false;
    }
    for (size_t i = 0; i < count; ++i)
      put16(bytes_.data() + 2 * i, static_cast<uint16_t>(interleaved[i]));
    if (!file_.write({bytes_.data(), 2 * count})) {
      failed_ = true;
      return false;
    }
    dataBytes_ += static_cast<uint32_t>(2 * count);
    interleaved = interleaved.subspan(count);
  }
  return true;
}

bool RiffWavWriter::finish() {
  if (failed_) {
    file_.abandon();
    return false;
  }
  const std::array<uint8_t, kWavHeaderSize> header = wavHeader(channels_, sampleRate_, dataBytes_);
  // The header is rewritten before commit, so a committed file always carries the final sizes; a
  // failed rewrite or commit leaves failed_ set.
  failed_ = !file_.writeAt(0, header) || !file_.commit();
  return !failed_;
}

}  // namespace vemo::drum
