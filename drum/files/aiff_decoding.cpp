// AIFF reader. After the "FORM" ... "AIFF" header the chunks are walked for
// the first "COMM" and the first "SSND" chunk. Where the walk does not lead to
// one of them (chunk sizes that do not add up), that one is found by scanning
// byte by byte instead: "COMM" from offset 12, "SSND" from the end of the
// common fields. The walk comes first because the scans also match those
// characters inside other chunks (an annotation mentioning "SSND").
// Samples are big-endian two's complement.
#include <optional>

#include "common/byte_reader.h"
#include "drum/files/extended_float.h"
#include "drum/files/sample_conversion.h"
#include "drum/files/sample_decoding.h"
#include "drum/files/sample_frames.h"

namespace vemo::drum {
namespace {

constexpr size_t kMinimumFileSize = 39;
constexpr size_t kFirstChunkOffset = 12;
// Offsets from the "COMM" tag.
constexpr size_t kChannelsOffset = 8;
constexpr size_t kSampleSizeOffset = 14;
constexpr size_t kSampleRateOffset = 16;
constexpr size_t kCommonFieldsEnd = 26;
// Offsets from the "SSND" tag: chunk size, data offset, block size, data.
constexpr size_t kSoundSizeOffset = 4;
constexpr size_t kSoundOffsetOffset = 8;
constexpr size_t kSoundHeaderSize = 16;
// The data offset and block size fields, counted in the chunk size.
constexpr uint32_t kSoundFieldsSize = 8;

struct AiffFormat {
  int channels = 0;
  int sampleBits = 0;
  double sampleRate = 0.0;
  size_t fieldsEnd = 0;  // where the scan for "SSND" begins
};

bool hasFormHeader(std::span<const uint8_t> file) {
  if (file.size() < kMinimumFileSize) return false;
  ByteReader reader(file);
  const std::string_view form = reader.readText(4);
  const int32_t formSize = reader.readI32BE();
  const std::string_view type = reader.readText(4);
  return reader.ok() && form == "FORM" && formSize > 0 && type == "AIFF";
}

// Reads the common fields of the "COMM" at `common`, whose bytes end at `end`
// (inside the file); false when they do not fit.
bool readCommon(std::span<const uint8_t> file, size_t common, size_t end, AiffFormat& format) {
  if (!fitsIn(end, common, kCommonFieldsEnd)) return false;
  ByteReader reader(file);
  reader.seek(common + kChannelsOffset);
  format.channels = static_cast<int16_t>(reader.readU16BE());
  reader.seek(common + kSampleSizeOffset);
  format.sampleBits = static_cast<int16_t>(reader.readU16BE());
  reader.seek(common + kSampleRateOffset);
  const std::span<const uint8_t> rate = reader.readBytes(10);
  if (!reader.ok()) return false;
  format.sampleRate = doubleFromExtended(rate.first<10>());
  format.fieldsEnd = common + kCommonFieldsEnd;
  return true;
}

// The walk's "COMM" chunk when it holds the common fields, otherwise the
// first "COMM" text, which must.
bool findCommon(std::span<const uint8_t> file, AiffFormat& format) {
  const std::optional<ChunkPlace> chunk =
      findChunk(file, kFirstChunkOffset, "COMM", ChunkSizeOrder::BigEndian);
  if (chunk && readCommon(file, chunk->start, chunk->bodyEnd(file.size()), format)) return true;
  const size_t common = findTag(file, kFirstChunkOffset, "COMM");
  return common != kTagNotFound && readCommon(file, common, file.size(), format);
}

size_t findSound(std::span<const uint8_t> file, const AiffFormat& format) {
  const std::optional<ChunkPlace> chunk =
      findChunk(file, kFirstChunkOffset, "SSND", ChunkSizeOrder::BigEndian);
  return chunk ? chunk->start : findTag(file, format.fieldsEnd, "SSND");
}

// Samples as the 16-bit value the conversion works on: 8-bit samples times
// 256, the upper 16 bits of 24-bit ones.
int32_t readSample(ByteReader& reader, int sampleBits) {
  if (sampleBits == 8) return static_cast<int8_t>(reader.readU8()) * 256;
  const int32_t upper = static_cast<int16_t>(reader.readU16BE());
  if (sampleBits == 24) reader.skip(1);
  return upper;
}

// Mono 8- and 16-bit samples are their 16-bit value (8-bit ones times 256,
// full scale as in stereo); 24-bit ones go through the normalised rule.
int16_t monoFrom(int32_t value, int sampleBits) {
  if (sampleBits == 24) return monoFromNormalised(value / 32768.0);
  return static_cast<int16_t>(value);
}

bool decodeBody(std::span<const uint8_t> body, const AiffFormat& format,
                std::vector<int16_t>& frames) {
  const int bits = format.sampleBits;
  return decodeFrames(
      body, format.channels, static_cast<size_t>(bits / 8),
      [bits](ByteReader& reader) { return readSample(reader, bits); },
      [bits](int32_t value) { return monoFrom(value, bits); }, monoFromStereo16, frames);
}

}  // namespace

bool decodeAiff(std::span<const uint8_t> file, DecodedSample& sample) noexcept {
  if (!hasFormHeader(file)) return false;
  AiffFormat format;
  if (!findCommon(file, format)) return false;
  if (!isAcceptedChannelCount(format.channels) || !isAcceptedSampleRate(format.sampleRate)) {
    return false;
  }

  DecodedSample decoded;
  decoded.sampleRate = static_cast<float>(format.sampleRate);
  const size_t sound = findSound(file, format);
  if (sound != kTagNotFound) {
    // An "SSND" too close to the end to hold its fields is a cut-off file.
    if (!fitsIn(file.size(), sound, kSoundHeaderSize)) return false;
    ByteReader reader(file);
    reader.seek(sound + kSoundSizeOffset);
    const uint32_t chunkSize = reader.readU32BE();
    reader.seek(sound + kSoundOffsetOffset);
    const uint32_t dataOffset = reader.readU32BE();
    if (!reader.ok() || dataOffset != 0) return false;

    const bool supported =
        format.sampleBits == 8 || format.sampleBits == 16 || format.sampleBits == 24;
    if (supported) {
      const uint32_t claimed = chunkSize > kSoundFieldsSize ? chunkSize - kSoundFieldsSize : 0;
      const std::span<const uint8_t> body = chunkBody(file, sound + kSoundHeaderSize, claimed);
      if (!decodeBody(body, format, decoded.frames)) return false;
    }
  }
  sample = std::move(decoded);
  return true;
}

}  // namespace vemo::drum
