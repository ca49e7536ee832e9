// WAV file images put together field by field in the tests, independent of
// the suite's own WAV writers: chunks, the format record (plain and
// extensible), whole files from chunks, and a WaveImage whose every field and
// declared size a test can set (to build damaged files too).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vemo::support {

using Bytes = std::vector<uint8_t>;

inline void putTag(Bytes& out, std::string_view tag) {
  for (char c : tag) out.push_back(static_cast<uint8_t>(c));
}

inline void put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}

inline void putBytes(Bytes& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) putBytes(out, part);
  return out;
}

// A chunk with its header and, after an odd-sized body, the pad byte.
inline Bytes chunk(std::string_view id, const Bytes& body, bool pad = true) {
  Bytes out;
  putTag(out, id);
  put32(out, static_cast<uint32_t>(body.size()));
  putBytes(out, body);
  if (pad && body.size() % 2 == 1) out.push_back(0);
  return out;
}

// A chunk header declaring `declaredSize`, followed by `body` as it is.
inline Bytes chunkDeclaring(std::string_view id, uint32_t declaredSize, const Bytes& body) {
  Bytes out;
  putTag(out, id);
  put32(out, declaredSize);
  putBytes(out, body);
  return out;
}

// "RIFF", the size of what follows, "WAVE", then the chunks as given.
inline Bytes riffWave(std::initializer_list<Bytes> chunks) {
  const Bytes body = concat(chunks);
  Bytes out;
  putTag(out, "RIFF");
  put32(out, static_cast<uint32_t>(4 + body.size()));
  putTag(out, "WAVE");
  putBytes(out, body);
  return out;
}

// The fields of a plain 16-byte format record; the byte rate is derived.
struct Format {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t blockAlign = 2;
  uint16_t bits = 16;
};

inline Bytes formatBody(const Format& f) {
  Bytes out;
  put16(out, f.tag);
  put16(out, f.channels);
  put32(out, f.rate);
  put32(out, f.rate * f.blockAlign);
  put16(out, f.blockAlign);
  put16(out, f.bits);
  return out;
}

// The extensible format's sub-format GUID for a format code.
inline std::array<uint8_t, 16> subFormatGuid(uint16_t code) {
  return {static_cast<uint8_t>(code),
          static_cast<uint8_t>(code >> 8),
          0x00,
          0x00,
          0x00,
          0x00,
          0x10,
          0x00,
          0x80,
          0x00,
          0x00,
          0xAA,
          0x00,
          0x38,
          0x9B,
          0x71};
}

// The extension of a 40-byte extensible record (after the plain 16 bytes).
inline Bytes extensionFields(uint16_t validBits, uint32_t channelMask,
                             const std::array<uint8_t, 16>& guid) {
  Bytes out;
  put16(out, 22);  // extension size
  put16(out, validBits);
  put32(out, channelMask);
  putBytes(out, guid);
  return out;
}

// A 40-byte extensible record: container fields from `f` (its tag is
// replaced by the extensible tag), the sub-format GUID of `subTag`.
inline Bytes extensibleFormatBody(const Format& f, uint16_t validBits, uint16_t subTag,
                                  uint32_t channelMask = 0x3) {
  Format outer = f;
  outer.tag = 0xFFFE;
  return concat(
      {formatBody(outer), extensionFields(validBits, channelMask, subFormatGuid(subTag))});
}

// Sample values as little-endian bytes.
inline Bytes floatBytes(std::initializer_list<float> values) {
  Bytes out;
  for (float v : values) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    put32(out, bits);
  }
  return out;
}

inline Bytes pcm16Bytes(std::span<const int16_t> samples) {
  Bytes out;
  out.reserve(samples.size() * 2);
  for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
  return out;
}

// A plain 16-bit PCM file of interleaved samples.
inline Bytes pcm16Wave(std::span<const int16_t> samples, uint16_t channels = 1,
                       uint32_t rate = 44100) {
  const auto blockAlign = static_cast<uint16_t>(2 * channels);
  return riffWave({chunk("fmt ", formatBody({1, channels, rate, blockAlign, 16})),
                   chunk("data", pcm16Bytes(samples))});
}

// A whole file whose fields and declared sizes can each be set, including to
// values no writer would produce.
struct WaveImage {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t sampleRate = 44100;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
  // When set, the format record is the 40-byte extensible one with this GUID
  // (valid bits = bitsPerSample, no speaker positions).
  std::optional<std::array<uint8_t, 16>> subFormat;
  std::optional<uint32_t> claimedFormatSize;  // default: the record's size
  Bytes sound;
  std::optional<uint32_t> claimedSoundSize;  // default: sound.size()
  bool withDataChunk = true;
  Bytes beforeFormat;  // raw bytes between "WAVE" and "fmt "
  Bytes afterFormat;   // raw bytes between the format record and "data"

  size_t formatSize() const { return subFormat ? 40 : 16; }
  // Where the format fields end and the sound data starts.
  size_t formatFieldsEnd() const { return 12 + beforeFormat.size() + 8 + formatSize(); }
  size_t dataStart() const { return formatFieldsEnd() + afterFormat.size() + 8; }

  Bytes build() const {
    Bytes record = formatBody({formatTag, channels, sampleRate, blockAlign, bitsPerSample});
    if (subFormat) putBytes(record, extensionFields(bitsPerSample, 0, *subFormat));
    Bytes body = beforeFormat;
    putBytes(body,
             chunkDeclaring("fmt ", claimedFormatSize.value_or(static_cast<uint32_t>(formatSize())),
                            record));
    putBytes(body, afterFormat);
    if (withDataChunk) {
      putBytes(body,
               chunkDeclaring(
                   "data", claimedSoundSize.value_or(static_cast<uint32_t>(sound.size())), sound));
    }
    return riffWave({body});
  }
};

}  // namespace vemo::support
