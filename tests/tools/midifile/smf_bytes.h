// Building Standard MIDI Files byte by byte in tests, including broken ones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace smf {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& out, std::initializer_list<std::uint8_t> bytes) {
  out.insert(out.end(), bytes);
}

inline void appendU16(Bytes& out, std::uint16_t value) {
  append(out, {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

inline void appendU32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A variable-length quantity: seven bits a byte, most significant first.
inline Bytes vlq(std::uint32_t value) {
  Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0)
    out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

// The bytes of one track chunk's body.
struct Track {
  Bytes bytes;

  // A delta time and the event bytes after it, written as given.
  Track& at(std::uint32_t delta, std::initializer_list<std::uint8_t> event) {
    const Bytes time = vlq(delta);
    bytes.insert(bytes.end(), time.begin(), time.end());
    bytes.insert(bytes.end(), event);
    return *this;
  }
  Track& tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter) {
    return at(delta, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsecondsPerQuarter >> 16),
                      static_cast<std::uint8_t>(microsecondsPerQuarter >> 8),
                      static_cast<std::uint8_t>(microsecondsPerQuarter)});
  }
  Track& end(std::uint32_t delta = 0) { return at(delta, {0xFF, 0x2F, 0x00}); }
};

inline void appendChunk(Bytes& out, std::string_view id, const Bytes& body) {
  out.insert(out.end(), id.begin(), id.end());
  appendU32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

inline Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
  Bytes body;
  appendU16(body, format);
  appendU16(body, tracks);
  appendU16(body, division);
  Bytes out;
  appendChunk(out, "MThd", body);
  return out;
}

// A whole file: the header announcing the tracks, then their chunks.
inline Bytes file(std::uint16_t format, std::uint16_t division,
                  std::initializer_list<Track> tracks) {
  Bytes out = header(format, static_cast<std::uint16_t>(tracks.size()), division);
  for (const Track& track : tracks) appendChunk(out, "MTrk", track.bytes);
  return out;
}

}  // namespace smf
