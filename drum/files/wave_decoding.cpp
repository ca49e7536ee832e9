// WAV reader. The chunks are walked from offset 12 for the first "fmt " and
// the first "data" chunk. Where the walk does not lead to one of them (chunk
// sizes that do not add up), that one is found by scanning byte by byte
// instead: the format record as the text "fmt" whose format tag (8 bytes
// after it) is supported, the sound data as the text "data" from the end of
// the format fields. The walk comes first because the scans also match those
// characters inside other chunks (a comment saying "metadata").
#include <algorithm>
#include <array>
#include <bit>
#include <optional>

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
// The extensible format's sub-format GUID: the format code, then a fixed tail.
constexpr size_t kSubFormatOffset = 32;
constexpr size_t kExtensibleFieldsEnd = 48;
constexpr std::array<uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// "data", then its 32-bit size.
constexpr size_t kDataHeaderSize = 8;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatIeeeFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

enum class WaveEncoding { Float32, Float64, Unsigned8, Signed16, Signed24, Signed32 };

struct WaveFormat {
  WaveEncoding encoding = WaveEncoding::Signed16;
  int channels = 0;
  uint32_t sampleRate = 0;
  size_t fieldsEnd = 0;  // where the scan for "data" begins
};

size_t sampleBytesOf(WaveEncoding encoding) {
  switch (encoding) {
    case WaveEncoding::Unsigned8:
      return 1;
    case WaveEncoding::Signed16:
      return 2;
    case WaveEncoding::Signed24:
      return 3;
    case WaveEncoding::Float32:
    case WaveEncoding::Signed32:
      return 4;
    case WaveEncoding::Float64:
      return 8;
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

enum class FormatRecord { Supported, Unsupported, Cut };

// The format code an extensible record's sub-format GUID stands for, or 0
// when the GUID is not one of the standard format codes or is cut off.
uint16_t subFormatCode(ByteReader& reader, size_t start) {
  reader.seek(start + kSubFormatOffset);
  const uint16_t code = reader.readU16LE();
  const std::span<const uint8_t> tail = reader.readBytes(kSubFormatTail.size());
  if (!reader.ok() || !std::equal(tail.begin(), tail.end(), kSubFormatTail.begin())) return 0;
  return code;
}

// Reads the format record whose "fmt" text is at `start` and whose bytes end
// at `end` (inside the file). Cut when the basic fields do not fit; an
// extensible record is read as the format its sub-format names.
FormatRecord readFormat(std::span<const uint8_t> file, size_t start, size_t end,
                        WaveFormat& format) {
  if (!fitsIn(end, start, kFormatFieldsEnd)) return FormatRecord::Cut;
  ByteReader reader(file.first(end));
  reader.seek(start + kFormatTagOffset);
  uint16_t tag = reader.readU16LE();
  size_t fieldsEnd = start + kFormatFieldsEnd;
  if (tag == kFormatExtensible) {
    tag = subFormatCode(reader, start);
    fieldsEnd = start + kExtensibleFieldsEnd;
  }
  if (tag != kFormatPcm && tag != kFormatIeeeFloat) return FormatRecord::Unsupported;

  reader.seek(start + kChannelsOffset);
  format.channels = reader.readU16LE();
  reader.seek(start + kSampleRateOffset);
  format.sampleRate = reader.readU32LE();
  reader.seek(start + kBlockAlignOffset);
  const uint16_t blockAlign = reader.readU16LE();
  reader.seek(start + kBitsPerSampleOffset);
  const uint16_t bitsPerSample = reader.readU16LE();
  if (!reader.ok()) return FormatRecord::Cut;

  if (tag == kFormatIeeeFloat) {
    format.encoding = bitsPerSample == 64 ? WaveEncoding::Float64 : WaveEncoding::Float32;
  } else {
    format.encoding = integerEncoding(blockAlign, bitsPerSample);
  }
  format.fieldsEnd = fieldsEnd;
  return FormatRecord::Supported;
}

// The first "fmt" text with a supported record. False when there is none, or
// when a match lies too close to the end to hold the format fields (no later
// match could hold them either).
bool scanForFormat(std::span<const uint8_t> file, WaveFormat& format) {
  for (size_t match = findTag(file, kFirstChunkOffset, "fmt"); match != kTagNotFound;
       match = findTag(file, match + 1, "fmt")) {
    switch (readFormat(file, match, file.size(), format)) {
      case FormatRecord::Supported:
        return true;
      case FormatRecord::Cut:
        return false;
      case FormatRecord::Unsupported:
        break;
    }
  }
  return false;
}

// The "fmt " chunk the walk finds decides: a format it does not support is
// refused. A chunk too short for the fields is read as the scan reads it.
bool findFormat(std::span<const uint8_t> file, WaveFormat& format) {
  const std::optional<ChunkPlace> chunk =
      findChunk(file, kFirstChunkOffset, "fmt ", ChunkSizeOrder::LittleEndian);
  if (chunk) {
    switch (readFormat(file, chunk->start, chunk->bodyEnd(file.size()), format)) {
      case FormatRecord::Supported:
        return true;
      case FormatRecord::Unsupported:
        return false;
      case FormatRecord::Cut:
        break;
    }
  }
  return scanForFormat(file, format);
}

size_t findData(std::span<const uint8_t> file, const WaveFormat& format) {
  const std::optional<ChunkPlace> chunk =
      findChunk(file, kFirstChunkOffset, "data", ChunkSizeOrder::LittleEndian);
  return chunk ? chunk->start : findTag(file, format.fieldsEnd, "data");
}

// Integer samples as the 16-bit value the conversion works on.
int32_t readInteger(ByteReader& reader, WaveEncoding encoding) {
  switch (encoding) {
    case WaveEncoding::Unsigned8:
      return (reader.readU8() - 128) * 256;
    case WaveEncoding::Signed24:
      reader.skip(1);
      break;  // keep the upper 16 bits
    case WaveEncoding::Signed32:
      reader.skip(2);
      break;  // keep the upper 16 bits
    default:
      break;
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
        [encoding](ByteReader& reader) { return readFloat(reader, encoding); }, monoFromNormalised,
        monoFromStereoFloat, frames);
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
  const size_t data = findData(file, format);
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
