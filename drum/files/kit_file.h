// Drum kit files (".drs"): the sound of every track (sample path and track
// settings) and the hosted instrument's state; no patterns and no random
// ranges. Numbers little-endian unless marked.
//
// Current layout (format 1480), written:
//    0 file size   4 track count T   8 format 1480   12 format 1480, big-endian
//   16 zero (16)  32 the instrument's state: the n bytes the file holds
//                    before its records (none without an instrument)
//   32 + n  T records of 432 bytes: sample path (256, stored form of
//           program_paths.h), 44 values: level, pan, send 1, send 2, tune,
//           level velocity, tune velocity, decay, reverse, loop, sample
//           start, sample end, mute, choke, tune scale on, synth on, EQ on
//           sample, EQ bands 0..2 (frequency, Q, gain), synth/sample mix, EQ
//           on synth, phase invert, 3 zero, the 12 tune-scale flags (int32).
//
// Older files, read only:
// - exactly 2560 bytes: no header; 8 records of 320 bytes, a path and 16
//   values of which the first 15 count, tune as a 0..1 knob value, no
//   tune-scale flags;
// - a size word and exactly 2944 bytes after it: 8 records of 368 bytes, a
//   path and 28 values: the first 15 as in the 2560-byte kind, values 16..27
//   the tune-scale flags;
// - a size word and a header that does not match (track count not 8 or 12,
//   format 1450 or less, or a big-endian copy that differs): 8 records of
//   432 bytes from offset 4.
// Files shorter than 4 bytes, whose size word is not their size (but for
// the 2560-byte kind), or that do not hold their records are refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drum/files/program_chunk.h"

namespace vemo::drum {

inline constexpr size_t kKitRecordSize = 432;
inline constexpr size_t kKitHeaderSize = 32;
// Largest kit file read.
inline constexpr size_t kMaxKitFileSize = size_t{256} << 20;

struct KitTrack {
  std::string samplePath;  // stored form
  // In the program chunk's order (TrackValue). The random values are no
  // part of a kit: they hold their defaults and are not written.
  std::array<float, kChunkTrackValues> values{};
  std::array<int32_t, kChunkTuneScaleFlags> tuneScale{};

  KitTrack();  // every value at its default, every flag 1
  bool operator==(const KitTrack&) const = default;
};

struct KitFile {
  std::vector<KitTrack> tracks;
  std::vector<uint8_t> instrumentState;
  bool operator==(const KitFile&) const = default;
};

// The bytes of the current layout. Paths that do not fit their field are
// written empty.
std::vector<uint8_t> writeKitFile(const KitFile& kit);

// Reads any known layout: values an old record lacks take their defaults,
// knob-valued tunes are converted to semitones ((tune - 0.5) × 24, tune
// velocity × 12). Nothing for a refused file. A path field without a NUL
// reads as no path.
std::optional<KitFile> readKitFile(std::span<const uint8_t> file);

}  // namespace vemo::drum
