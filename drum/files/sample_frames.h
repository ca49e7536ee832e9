// Pieces shared by the WAV and AIFF readers: finding chunks by walking the
// chunk structure or by scanning for their tags, the limits of what a sample
// may declare, bounding a chunk body by the file, and turning a body of
// interleaved samples into mono frames.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/byte_reader.h"

namespace vemo::drum {

constexpr size_t kTagNotFound = static_cast<size_t>(-1);

// The first position at or after `from` where `tag` lies wholly inside `file`,
// looked for byte by byte; kTagNotFound when there is none.
inline size_t findTag(std::span<const uint8_t> file, size_t from, std::string_view tag) noexcept {
  if (file.size() < tag.size()) return kTagNotFound;
  for (size_t position = from; position <= file.size() - tag.size(); ++position) {
    if (std::equal(tag.begin(), tag.end(), file.begin() + static_cast<std::ptrdiff_t>(position),
                   [](char t, uint8_t b) { return static_cast<uint8_t>(t) == b; })) {
      return position;
    }
  }
  return kTagNotFound;
}

// Whether `count` bytes from `position` lie inside a file of `size` bytes.
constexpr bool fitsIn(size_t size, size_t position, size_t count) noexcept {
  return position <= size && count <= size - position;
}

// Byte order of the chunk sizes: little-endian in RIFF (WAV), big-endian in
// IFF (AIFF).
enum class ChunkSizeOrder { LittleEndian, BigEndian };

constexpr size_t kChunkHeaderSize = 8;  // 4-byte ID, 4-byte size

// A chunk as its header places it: where its ID starts and the body size it
// claims, which may run past the end of the file.
struct ChunkPlace {
  size_t start = 0;
  uint32_t claimedSize = 0;

  // Where the body ends in a file of `fileSize` bytes: the claimed end, or
  // the end of the file when the claim runs past it.
  size_t bodyEnd(size_t fileSize) const noexcept {
    const uint64_t claimedEnd = uint64_t{start} + kChunkHeaderSize + claimedSize;
    return static_cast<size_t>(std::min<uint64_t>(claimedEnd, fileSize));
  }
};

// Walks the chunks that follow one another from `from` (each an ID, a size,
// the body and a pad byte when the size is odd) to the first one with ID
// `id`. The walk ends without a match when fewer than a header's bytes are
// left, or after a chunk that runs past the end of the file; that chunk is
// still a match, so a sound-data chunk cut short is found.
inline std::optional<ChunkPlace> findChunk(std::span<const uint8_t> file, size_t from,
                                           std::string_view id, ChunkSizeOrder order) noexcept {
  uint64_t position = from;
  while (position + kChunkHeaderSize <= file.size()) {
    ByteReader reader(file);
    reader.seek(static_cast<size_t>(position));
    const std::span<const uint8_t> chunkId = reader.readBytes(4);
    const uint32_t size =
        order == ChunkSizeOrder::LittleEndian ? reader.readU32LE() : reader.readU32BE();
    if (!reader.ok()) break;
    if (std::equal(id.begin(), id.end(), chunkId.begin(), chunkId.end(),
                   [](char t, uint8_t b) { return static_cast<uint8_t>(t) == b; })) {
      return ChunkPlace{static_cast<size_t>(position), size};
    }
    position += kChunkHeaderSize + uint64_t{size} + (size & 1u);
  }
  return std::nullopt;
}

// The body of a chunk that starts at `start` (inside the file) and claims
// `claimed` bytes: the claimed bytes, or as many as the file holds.
inline std::span<const uint8_t> chunkBody(std::span<const uint8_t> file, size_t start,
                                          uint64_t claimed) noexcept {
  const size_t available = file.size() - start;
  return file.subspan(start, static_cast<size_t>(std::min<uint64_t>(claimed, available)));
}

// Sample rates and channel counts a sample may declare. Wider files are
// refused rather than guessed at: which two of their channels are left and
// right is not something these formats' basic records say.
constexpr double kMinSampleRate = 1.0;
constexpr double kMaxSampleRate = 1'000'000.0;

constexpr bool isAcceptedSampleRate(double rate) noexcept {
  return rate >= kMinSampleRate && rate <= kMaxSampleRate;  // false for NaN
}
constexpr bool isAcceptedChannelCount(int channels) noexcept {
  return channels == 1 || channels == 2;
}

// Decodes the whole frames of `body` (`channels` interleaved samples of
// `sampleBytes` bytes each) into `frames`: `read` takes one sample from the
// reader, `mono` turns a mono sample and `stereo` a left/right pair into a
// frame. Bytes after the last whole frame are ignored. False, with `frames`
// untouched, only when memory runs out.
template <typename Read, typename Mono, typename Stereo>
bool decodeFrames(std::span<const uint8_t> body, int channels, size_t sampleBytes, Read read,
                  Mono mono, Stereo stereo, std::vector<int16_t>& frames) noexcept {
  const size_t frameBytes = sampleBytes * static_cast<size_t>(channels);
  std::vector<int16_t> decoded;
  try {
    decoded.resize(body.size() / frameBytes);
  } catch (...) {
    return false;
  }
  ByteReader reader(body);
  for (int16_t& frame : decoded) {
    if (channels == 1) {
      frame = mono(read(reader));
    } else {
      const auto left = read(reader);
      const auto right = read(reader);
      frame = stereo(left, right);
    }
  }
  frames = std::move(decoded);
  return true;
}

}  // namespace vemo::drum
