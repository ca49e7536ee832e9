/*
 * Reads and writes drum kit files. layoutOf tells the stored kinds apart by size and header.
 * readKitFile then seeks to each record and lets readRecord decode it into chunk order through
 * kKitToChunk, converting old knob values. writeKitFile always writes the current layout. One
 * ByteReader serves the whole read, and its ok() after the last record decides whether the file is
 * accepted.
 */
#include "drum/files/kit_file.h"

#include <algorithm>
#include <bit>

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "drum/files/program_paths.h"

namespace vemo::drum {
namespace {

// Written twice in the header; on reading, any format above 1450 whose big-endian copy matches
// counts as the current layout.
constexpr int32_t kKitFormat = 1480;
constexpr int32_t kLastOldFormat = 1450;
constexpr int kOldTracks = 8;
// A current record is a 256-byte path plus 44 values of 4 bytes, 256 + 176 = 432: the 29 mapped
// values, 3 zero words, and the 12 flags from value 32 on.
constexpr size_t kKitValues = 44;
constexpr size_t kKitZeros = 16;

// 2560 = 8 × 320 with 320 = 256 + 16 × 4; 2944 = 8 × 368 with 368 = 256 + 28 × 4.
constexpr size_t kHeaderlessSize = 2560;
constexpr size_t kHeaderlessRecord = 320;
constexpr size_t kFlagsKindBody = 2944;
constexpr size_t kFlagsKindRecord = 368;
// Values the old records carry: the first 15; the 2944-byte kind keeps its
// tune-scale flags at values 16..27.
constexpr int kOldUsedValues = 15;
constexpr int kOldFlagsValue = 16;

// The chunk's value index of each kit value 0..28.
constexpr int kKitToChunk[] = {kValueLevel,
                               kValuePan,
                               kValueSend1,
                               kValueSend2,
                               kValueTune,
                               kValueLevelVelocity,
                               kValueTuneVelocity,
                               kValueDecay,
                               kValueReverse,
                               kValueLoop,
                               kValueSampleStart,
                               kValueSampleEnd,
                               kValueMute,
                               kValueChoke,
                               kValueTuneScaleOn,
                               kValueSynthOn,
                               kValueEqOnSample,
                               kValueEqFirstBand,
                               kValueEqFirstBand + 1,
                               kValueEqFirstBand + 2,
                               kValueEqFirstBand + 3,
                               kValueEqFirstBand + 4,
                               kValueEqFirstBand + 5,
                               kValueEqFirstBand + 6,
                               kValueEqFirstBand + 7,
                               kValueEqFirstBand + 8,
                               kValueSynthSampleMix,
                               kValueEqOnSynth,
                               kValuePhaseInvert};
constexpr int kMappedKitValues = static_cast<int>(std::size(kKitToChunk));
constexpr size_t kFirstFlagValue = 32;

enum class KitKind { Current, Fallback432, Headerless2560, Flags2944 };

struct KitLayout {
  KitKind kind = KitKind::Current;
  int tracks = kOldTracks;
  size_t recordsOffset = 4;
  size_t recordSize = kKitRecordSize;
  size_t instrumentSize = 0;
};

std::optional<KitLayout> layoutOf(std::span<const uint8_t> file) {
  if (file.size() < 4) return std::nullopt;
  KitLayout layout;
  // Tested before the size word, which the headerless kind lacks.
  if (file.size() == kHeaderlessSize) {
    layout.kind = KitKind::Headerless2560;
    layout.recordsOffset = 0;
    layout.recordSize = kHeaderlessRecord;
    return layout;
  }
  ByteReader reader(file);
  if (reader.readU32LE() != file.size()) return std::nullopt;
  if (file.size() == 4 + kFlagsKindBody) {
    layout.kind = KitKind::Flags2944;
    layout.recordSize = kFlagsKindRecord;
    return layout;
  }
  const int32_t tracks = reader.readI32LE();
  const int32_t format = reader.readI32LE();
  const int32_t copy = reader.readI32BE();
  // reader.ok() turns away files shorter than the 16 bytes read so far.
  const bool headerMatches =
      reader.ok() && (tracks == 8 || tracks == 12) && format > kLastOldFormat && copy == format;
  if (headerMatches) {
    const size_t records = static_cast<size_t>(tracks) * kKitRecordSize;
    if (file.size() < kKitHeaderSize + records) return std::nullopt;
    layout.tracks = tracks;
    // Records sit at the end, and whatever lies between the 32-byte header and them is the
    // instrument state. For example, 8 tracks in 3556 bytes leave 3556 − 32 − 3456 = 68 state
    // bytes, with records from offset 100.
    layout.instrumentSize = file.size() - kKitHeaderSize - records;
    layout.recordsOffset = kKitHeaderSize + layout.instrumentSize;
    return layout;
  }
  layout.kind = KitKind::Fallback432;
  // Needs 4 + 8 × 432 = 3460 bytes.
  if (file.size() < layout.recordsOffset + kOldTracks * kKitRecordSize) return std::nullopt;
  return layout;
}

std::string pathField(ByteReader& reader) {
  // The whole field is consumed even when the path is short, so the values that follow start at
  // the right offset.
  const std::span<const uint8_t> field = reader.readBytes(kPathFieldSize);
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  if (end == field.end()) return {};
  return std::string(field.begin(), end);
}

KitTrack readRecord(ByteReader& reader, KitKind kind) {
  KitTrack track;
  track.samplePath = pathField(reader);
  const bool old = kind == KitKind::Headerless2560 || kind == KitKind::Flags2944;
  const size_t valueCount = kind == KitKind::Headerless2560 ? 16
                            : kind == KitKind::Flags2944    ? 28
                                                            : kKitValues;
  // Zero-filled, so words a kind does not store read as 0.
  uint32_t raw[kKitValues] = {};
  for (size_t i = 0; i < valueCount; ++i) raw[i] = reader.readU32LE();
  const int used = old ? kOldUsedValues : kMappedKitValues;
  for (int i = 0; i < used; ++i) {
    // Each stored word is taken as the bits of a float and placed at its chunk index; the
    // headerless kind's 16th value is never used.
    track.values[static_cast<size_t>(kKitToChunk[i])] = std::bit_cast<float>(raw[i]);
  }
  if (kind == KitKind::Flags2944) {
    for (int f = 0; f < kChunkTuneScaleFlags; ++f) {
      // Any nonzero stored flag becomes 1.
      track.tuneScale[static_cast<size_t>(f)] = raw[kOldFlagsValue + f] != 0 ? 1 : 0;
    }
  } else if (!old) {
    for (int f = 0; f < kChunkTuneScaleFlags; ++f) {
      track.tuneScale[static_cast<size_t>(f)] =
          static_cast<int32_t>(raw[kFirstFlagValue + static_cast<size_t>(f)]);
    }
  }
  if (old) {
    // A knob value of 0.75 becomes (0.75 − 0.5) × 24 = 6 semitones; a tune velocity of 0.5 becomes
    // 6.
    track.values[kValueTune] = (track.values[kValueTune] - 0.5f) * 24.0f;
    track.values[kValueTuneVelocity] = track.values[kValueTuneVelocity] * 12.0f;
  }
  return track;
}

}  // namespace

// Defaults come first so that values an old record lacks, and the random values no kit holds, keep
// them.
KitTrack::KitTrack() {
  for (int i = 0; i < kChunkTrackValues; ++i) values[static_cast<size_t>(i)] = defaultTrackValue(i);
  tuneScale.fill(1);
}

std::vector<uint8_t> writeKitFile(const KitFile& kit) {
  // The size is computed first because the first word is the file size, which layoutOf compares
  // with the file's length on reading.
  const size_t total =
      kKitHeaderSize + kit.instrumentState.size() + kit.tracks.size() * kKitRecordSize;
  std::vector<uint8_t> bytes;
  bytes.reserve(total);
  ByteWriter out(bytes);
  out.writeU32LE(static_cast<uint32_t>(total));
  out.writeI32LE(static_cast<int32_t>(kit.tracks.size()));
  out.writeI32LE(kKitFormat);
  out.writeI32BE(kKitFormat);
  out.writeZeros(kKitZeros);
  out.writeBytes(kit.instrumentState);
  for (const KitTrack& track : kit.tracks) {
    // Shorter than the field, so a NUL always follows within it as pathField needs; an inner NUL
    // would cut the path on reading.
    const bool fits = track.samplePath.size() < kPathFieldSize &&
                      track.samplePath.find('\0') == std::string::npos;
    out.writeText(fits ? track.samplePath : std::string(), kPathFieldSize);
    for (int i = 0; i < kMappedKitValues; ++i)
      out.writeF32LE(track.values[static_cast<size_t>(kKitToChunk[i])]);
    out.writeZeros(4 * (kFirstFlagValue - kMappedKitValues));
    for (const int32_t flag : track.tuneScale) out.writeI32LE(flag);
  }
  return bytes;
}

std::optional<KitFile> readKitFile(std::span<const uint8_t> file) {
  const std::optional<KitLayout> layout = layoutOf(file);
  if (!layout) return std::nullopt;
  KitFile kit;
  ByteReader reader(file);
  if (layout->instrumentSize > 0) {
    reader.seek(kKitHeaderSize);
    const std::span<const uint8_t> state = reader.readBytes(layout->instrumentSize);
    kit.instrumentState.assign(state.begin(), state.end());
  }
  kit.tracks.reserve(static_cast<size_t>(layout->tracks));
  for (int t = 0; t < layout->tracks; ++t) {
    // Each record is sought by index, so record size and offset come from the layout alone.
    reader.seek(layout->recordsOffset + static_cast<size_t>(t) * layout->recordSize);
    kit.tracks.push_back(readRecord(reader, layout->kind));
  }
  if (!reader.ok()) return std::nullopt;
  return kit;
}

}  // namespace vemo::drum
