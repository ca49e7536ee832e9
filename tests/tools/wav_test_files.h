// Hand-built WAV files for the reader and writer tests: the bytes are put
// together field by field here, independent of the library's writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace wavtest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

inline void putId(Bytes& out, const char* id) { out.insert(out.end(), id, id + 4); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// The fields of a plain 16-byte format record.
struct Fmt {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 44100;
  std::uint16_t blockAlign = 2;
  std::uint16_t bits = 16;
};

inline Bytes fmtBody(const Fmt& f) {
  Bytes out;
  put16(out, f.tag);
  put16(out, f.channels);
  put32(out, f.rate);
  put32(out, f.rate * f.blockAlign);
  put16(out, f.blockAlign);
  put16(out, f.bits);
  return out;
}

// A 40-byte extensible record: container fields from `f` (its tag is
// ignored), the sub-format GUID built from `subTag`.
inline Bytes extensibleFmtBody(const Fmt& f, std::uint16_t validBits, std::uint16_t subTag) {
  Fmt outer = f;
  outer.tag = 0xFFFE;
  Bytes out = fmtBody(outer);
  put16(out, 22);         // extension size
  put16(out, validBits);  // valid bits per sample
  put32(out, 0x3);        // channel mask
  put16(out, subTag);
  const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  out.insert(out.end(), tail, tail + 14);
  return out;
}

// A chunk with its header and, after an odd-sized body, the pad byte.
inline Bytes chunk(const char* id, const Bytes& body, bool pad = true) {
  Bytes out;
  putId(out, id);
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (pad && body.size() % 2 == 1) {
    out.push_back(0);
  }
  return out;
}

// A chunk header declaring `declaredSize`, followed by `body` as it is.
inline Bytes chunkDeclaring(const char* id, std::uint32_t declaredSize, const Bytes& body) {
  Bytes out;
  putId(out, id);
  put32(out, declaredSize);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes riffWave(std::initializer_list<Bytes> chunks) {
  const Bytes body = concat(chunks);
  Bytes out;
  putId(out, "RIFF");
  put32(out, static_cast<std::uint32_t>(4 + body.size()));
  putId(out, "WAVE");
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes floatBytes(std::initializer_list<float> values) {
  Bytes out;
  for (float v : values) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    put32(out, bits);
  }
  return out;
}

// A fresh folder under the system's temporary folder, removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::random_device entropy;
    path_ = std::filesystem::temp_directory_path() /
            ("wavio-test-" + std::to_string(entropy()) + std::to_string(entropy()));
    std::filesystem::create_directories(path_);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace wavtest
