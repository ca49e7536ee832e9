// WAV reader. The format record is found by scanning for the text "fmt" whose
// format tag (8 bytes after it) is integer PCM or IEEE float; the sound data
// by scanning for "data" from the end of the format fields. Both scans go
// byte by byte, so chunk sizes other than the sound data's are never used.
#include <bit>

#include "common/byte_reader.h"
#include "drum/files/sample_conversion.h"
#include "drum/files/sample_decoding.h"
#include "drum/files/sample_frames.h"

namespace vemo::drum {
namespace {

constexpr size_t kFirstChunkOffset = 12;
// Offsets from the "fmt" text.
constexpr size_t kFormatTagOffset = 8;
constexpr size_t kChannelsOffset = 10;
constexpr size_t kSampleRateOffset = 12;
constexpr size_t kBlockAlignOffset = 20;
constexpr size_t kBitsPerSampleOffset = 22;
constexpr size_t kFormatFieldsEnd = 24;
// "data", then its 32-bit size.
constexpr size_t kDataHeaderSize = 8;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatIeeeFloat = 3;

enum class WaveEncoding { Float32, Float64, Unsigned8, Signed16, Signed24, Signed32 };

struct WaveFormat {
  WaveEncoding encoding = WaveEncoding::Signed16;
  int channels = 0;
  uint32_t sampleRate = 0;
  size_t fieldsEnd = 0;  // where the search for "data" begins
};

size_t sampleBytesOf(WaveEncoding encoding) {
  switch (encoding) {
    case WaveEncoding::Unsigned8: return 1;
    case WaveEncoding::Signed16: return 2;
    case WaveEncoding::Signed24: return 3;
    case WaveEncoding::Float32:
    case WaveEncoding::Signed32: return 4;
    case WaveEncoding::Float64: return 8;
  }
  return 2;
}

// Integer PCM: block align 3 or 6 means 24-bit samples; otherwise 8 and 32
// bits per sample are taken at their word, and everything else is 16-bit.
WaveEncoding integerEncoding(uint16_t blockAlign, uint16_t bitsPerSample) {
  if (blockAlign == 3 || blockAlign == 6) return WaveEncoding::Signed24;
  if (bitsPerSample == 8) return WaveEncoding::Unsigned8;
  if (bitsPerSample == 32) return WaveEncoding::Signed32;
  return WaveEncoding::Signed16;
}

// The first "fmt" with a PCM or float tag. False when there is none, or when
// a match lies too close to the end to hold the format fields (no later match
// could hold them either).
bool findFormat(std::span<const uint8_t> file, WaveFormat& format) {
  for (size_t match = findTag(file, kFirstChunkOffset, "fmt"); match != kTagNotFound;
       match = findTag(file, match + 1, "fmt")) {
    if (!fitsIn(file.size(), match, kFormatFieldsEnd)) return false;
    ByteReader reader(file);
    reader.seek(match + kFormatTagOffset);
    const uint16_t tag = reader.readU16LE();
    if (tag != kFormatPcm && tag != kFormatIeeeFloat) continue;

    reader.seek(match + kChannelsOffset);
    format.channels = reader.readU16LE();
    reader.seek(match + kSampleRateOffset);
    format.sampleRate = reader.readU32LE();
    reader.seek(match + kBlockAlignOffset);
    const uint16_t blockAlign = reader.readU16LE();
    reader.seek(match + kBitsPerSampleOffset);
    const uint16_t bitsPerSample = reader.readU16LE();
    if (!reader.ok()) return false;

    if (tag == kFormatIeeeFloat) {
      format.encoding = bitsPerSample == 64 ? WaveEncoding::Float64 : WaveEncoding::Float32;
    } else {
      format.encoding = integerEncoding(blockAlign, bitsPerSample);
    }
    format.fieldsEnd = match + kFormatFieldsEnd;
    return true;
  }
  return false;
}

// Integer samples as the 16-bit value the conversion works on.
int32_t readInteger(ByteReader& reader, WaveEncoding encoding) {
  switch (encoding) {
    case WaveEncoding::Unsigned8: return (reader.readU8() - 128) * 256;
    case WaveEncoding::Signed24: reader.skip(1); break;  // keep the upper 16 bits
    case WaveEncoding::Signed32: reader.skip(2); break;  // keep the upper 16 bits
    default: break;
  }
  return static_cast<int16_t>(reader.readU16LE());
}

double readFloat(ByteReader& reader, WaveEncoding encoding) {
  if (encoding == WaveEncoding::Float32) return reader.readF32LE();
  const uint64_t low = reader.readU32LE();
  const uint64_t high = reader.readU32LE();
  return std::bit_cast<double>((high << 32) | low);
}

bool decodeBody(std::span<const uint8_t> body, const WaveFormat& format,
                std::vector<int16_t>& frames) {
  const WaveEncoding encoding = format.encoding;
  const size_t sampleBytes = sampleBytesOf(encoding);
  if (encoding == WaveEncoding::Float32 || encoding == WaveEncoding::Float64) {
    return decodeFrames(
        body, format.channels, sampleBytes,
        [encoding](ByteReader& reader) { return readFloat(reader, encoding); },
        monoFromNormalised, monoFromStereoFloat, frames);
  }
  return decodeFrames(
      body, format.channels, sampleBytes,
      [encoding](ByteReader& reader) { return readInteger(reader, encoding); },
      [](int32_t value) { return static_cast<int16_t>(value); }, monoFromStereo16, frames);
}

}  // namespace

bool decodeWave(std::span<const uint8_t> file, DecodedSample& sample) noexcept {
  WaveFormat format;
  if (!findFormat(file, format)) return false;
  if (!isAcceptedChannelCount(format.channels) || !isAcceptedSampleRate(format.sampleRate)) {
    return false;
  }

  DecodedSample decoded;
  decoded.sampleRate = static_cast<float>(format.sampleRate);
  const size_t data = findTag(file, format.fieldsEnd, "data");
  if (data != kTagNotFound) {
    // A "data" too close to the end to hold its size is a cut-off file.
    if (!fitsIn(file.size(), data, kDataHeaderSize)) return false;
    ByteReader reader(file);
    reader.seek(data + 4);
    const uint32_t claimed = reader.readU32LE();
    const std::span<const uint8_t> body = chunkBody(file, data + kDataHeaderSize, claimed);
    if (!decodeBody(body, format, decoded.frames)) return false;
  }
  sample = std::move(decoded);
  return true;
}

}  // namespace vemo::drum
