// Small AIFF file images built in the tests (WAV images come from
// tests/support/wav_image.h), and the conversion rules written out
// independently of the readers (integer arithmetic where the rule allows it),
// to check decoded frames against.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/byte_writer.h"
#include "tests/support/wav_image.h"

namespace vemo::drum::test {

// Where the AIFF builder puts things when nothing is added around its chunks.
constexpr size_t kAiffCommonFieldsEnd = 38;  // "COMM" at 12, 26 bytes of fields
constexpr size_t kAiffSoundStart = 54;       // "SSND" at 38, 16 bytes of header

inline void writeTag(ByteWriter& out, std::string_view tag) {
  for (char c : tag) out.writeU8(static_cast<uint8_t>(c));
}

inline std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// A RIFF chunk (sizes little-endian) and an IFF chunk (big-endian): ID,
// size, body, pad byte to an even size.
inline std::vector<uint8_t> riffChunk(std::string_view id, const std::vector<uint8_t>& body) {
  return support::chunk(id, body);
}
inline std::vector<uint8_t> iffChunk(std::string_view id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> bytes;
  ByteWriter out(bytes);
  writeTag(out, id);
  out.writeU32BE(static_cast<uint32_t>(body.size()));
  out.writeBytes(body);
  if (body.size() % 2 != 0) out.writeU8(0);
  return bytes;
}

inline void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// WAV images come from the suite's test support.
using support::subFormatGuid;
using support::WaveImage;

// The 80-bit extended form of a positive finite value (exponent and a
// mantissa whose top bit is the integer bit).
inline std::array<uint8_t, 10> extendedOf(double value) {
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
  const uint16_t biased = static_cast<uint16_t>(exponent - 1 + 16383);
  std::array<uint8_t, 10> bytes{};
  bytes[0] = static_cast<uint8_t>(biased >> 8);
  bytes[1] = static_cast<uint8_t>(biased);
  for (int i = 0; i < 8; ++i) bytes[2 + i] = static_cast<uint8_t>(mantissa >> (56 - 8 * i));
  return bytes;
}

struct AiffImage {
  std::string_view formType = "AIFF";
  std::optional<int32_t> formSize;  // default: the real size
  int16_t channels = 1;
  int16_t sampleBits = 16;
  std::array<uint8_t, 10> sampleRate = extendedOf(44100.0);
  std::vector<uint8_t> sound;
  std::optional<uint32_t> claimedChunkSize;  // default: sound.size() + 8
  uint32_t dataOffset = 0;
  bool withCommonChunk = true;
  std::optional<uint32_t> claimedCommonSize;  // default: 18
  std::vector<uint8_t> beforeCommon;          // raw bytes between the form type and COMM
  std::vector<uint8_t> afterCommon;           // raw bytes between COMM and SSND
  bool withSoundChunk = true;

  std::vector<uint8_t> build() const {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    writeTag(out, "FORM");
    out.writeI32BE(0);  // set below
    writeTag(out, formType);
    out.writeBytes(beforeCommon);
    if (withCommonChunk) {
      writeTag(out, "COMM");
      out.writeU32BE(claimedCommonSize.value_or(18));
      out.writeU16BE(static_cast<uint16_t>(channels));
      const int frameBytes = std::max(1, channels * sampleBits / 8);
      out.writeU32BE(static_cast<uint32_t>(sound.size() / static_cast<size_t>(frameBytes)));
      out.writeU16BE(static_cast<uint16_t>(sampleBits));
      out.writeBytes(sampleRate);
    }
    out.writeBytes(afterCommon);
    if (withSoundChunk) {
      writeTag(out, "SSND");
      out.writeU32BE(claimedChunkSize.value_or(static_cast<uint32_t>(sound.size() + 8)));
      out.writeU32BE(dataOffset);
      out.writeU32BE(0);
      out.writeBytes(sound);
    }
    const auto size =
        static_cast<uint32_t>(formSize.value_or(static_cast<int32_t>(bytes.size() - 8)));
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return bytes;
  }
};

// Stored sample values as bytes: integers of `width` bytes in either order,
// or floats (4 bytes) and doubles (8 bytes) little-endian.
inline std::vector<uint8_t> integerBytes(const std::vector<int64_t>& values, int width,
                                         bool bigEndian) {
  std::vector<uint8_t> bytes;
  for (int64_t value : values) {
    const uint64_t bits = static_cast<uint64_t>(value);
    for (int i = 0; i < width; ++i) {
      const int shift = 8 * (bigEndian ? width - 1 - i : i);
      bytes.push_back(static_cast<uint8_t>(bits >> shift));
    }
  }
  return bytes;
}

inline std::vector<uint8_t> floatBytes(const std::vector<double>& values, bool doubles) {
  std::vector<uint8_t> bytes;
  ByteWriter out(bytes);
  for (double value : values) {
    if (doubles) {
      const uint64_t bits = std::bit_cast<uint64_t>(value);
      out.writeU32LE(static_cast<uint32_t>(bits));
      out.writeU32LE(static_cast<uint32_t>(bits >> 32));
    } else {
      out.writeF32LE(static_cast<float>(value));
    }
  }
  return bytes;
}

// The conversion rules. For 16-bit a and b, (a / 65536 + b / 65536) * 32767.5
// is (a + b) * 65535 / 131072 exactly, and the sum never leaves -1..1.
inline int16_t expectedStereo16(int64_t a, int64_t b) {
  return static_cast<int16_t>((a + b) * 65535 / 131072);  // C++ division truncates toward zero
}
inline int16_t expectedMonoNormalised(double x) {
  return static_cast<int16_t>(std::trunc(std::clamp(x, -1.0, 1.0) * 32767.5));
}
inline int16_t expectedFloatStereo(double left, double right) {
  return static_cast<int16_t>(std::trunc(std::clamp(left + right, -1.0, 1.0) * 16383.5));
}

}  // namespace vemo::drum::test
