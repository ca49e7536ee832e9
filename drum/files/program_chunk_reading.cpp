// Reading program chunks of every layout. The layout of a block is decided
// from its header; its whole extent (records, blocks, plug-in states) is then
// checked against the block's size before a field is read.
#include <algorithm>
#include <string_view>

#include "common/byte_reader.h"
#include "drum/files/program_chunk.h"
#include "drum/files/program_paths.h"

namespace vemo::drum {
namespace {

// Formats 1..1450 use the numbered layout and formats 1451..1480 the current one.
constexpr int32_t kOldestNumberedFormat = 1;
constexpr int32_t kFirstCurrentFormat = 1451;
// From this format on records carry tune-scale flags and all 32 values, and
// the slot block the instrument's size and program.
constexpr int32_t kTuneScaleFormat = 1300;
constexpr int kOldTracks = 8;
// This is the exact byte count of the compact layout: 8 records of 1336 bytes (10688) plus 140
// tail bytes.
constexpr size_t kCompactSize = 10828;
// Only a non-current block whose version text is exactly this string gets knob-valued tune
// conversion.
constexpr std::string_view kKnobTuneVersion = "1.22";

constexpr size_t kVersionFieldSize = 32;
// Range bytes take 16 × 3 = 48 bytes per record, and each kind of step byte takes 16 × 64 = 1024
// bytes.
constexpr size_t kRangeBytes = kChunkPatterns * 3;
constexpr size_t kStepBytes = kChunkPatterns * kChunkSteps;  // one kind of byte, all patterns
constexpr size_t kTrackPadding = 64;
// Lengths and chain flags take 16 int32 each, 128 bytes in all.
constexpr size_t kPairBlock = kChunkPatterns * 4 * 2;  // lengths and in-chain flags
constexpr size_t kCompactSequencer = 3 * 4;            // selected pattern, order, swing
constexpr size_t kSequencerBlock = kChunkSequencerValues * 4;
constexpr size_t kMasterBlock = kChunkMasterValues * 4;
constexpr size_t kEffectPaths = kChunkEffectSlots * kPathFieldSize;

// Values carried by the records of each layout.
constexpr int kCompactValues = 14;
constexpr int kOldValues = 17;
constexpr int kKnobTuneValues = 24;

// headerLayout sets the kind, format, track count and offsets, and completeLayout then adds the
// record and tail shape. Every size the reader checks is derived from these fields.
struct Layout {
  ChunkKind kind = ChunkKind::Current;
  int32_t format = 0;  // 0: the block has no format number
  int tracks = kOldTracks;
  size_t versionOffset = 0;
  bool hasVersion = false;
  size_t recordsOffset = 0;
  // Record shape.
  bool ranges = true;
  bool holdAndFill = true;
  bool tuneScale = false;
  int values = kOldValues;
  size_t padding = 0;
  bool knobTune = false;
  // Tail shape.
  bool instrumentSlot = false;

  bool compact() const { return kind == ChunkKind::Compact10828; }

  // This sum is rounded down to a multiple of 4. For example, current records give 256 + 48 + 12 +
  // 3072 = 3388, and compact records give 256 + 1024 = 1280.
  size_t valuesOffset() const {
    size_t offset = kPathFieldSize + (ranges ? kRangeBytes : 0) +
                    (tuneScale ? kChunkTuneScaleFlags : 0) +
                    (holdAndFill ? 3 * kStepBytes : kStepBytes);
    return offset & ~size_t{3};
  }
  // A current record is 3388 + 128 + 64 = 3580 bytes, a 1.22 record is 3376 + 96 = 3472, an older
  // numbered record is 3376 + 68 = 3444, and a compact record is 1280 + 56 = 1336.
  size_t recordSize() const { return valuesOffset() + static_cast<size_t>(values) * 4 + padding; }
  // There are 4 effect slots, plus the instrument slot where the layout has one, at 8 bytes each.
  size_t slotBlockSize() const { return (kChunkEffectSlots + (instrumentSlot ? 1 : 0)) * 8; }
  // From the end of the records to the plug-in states.
  size_t tailSize() const {
    if (compact()) return kPairBlock + kCompactSequencer;
    // The compact tail is only the pairs and 3 sequencer values. The full tail adds the sequencer,
    // slot and master blocks and the four paths.
    return kPairBlock + kSequencerBlock + slotBlockSize() + kMasterBlock + kEffectPaths;
  }
  size_t fixedEnd() const {
    return recordsOffset + static_cast<size_t>(tracks) * recordSize() + tailSize();
  }
};

std::optional<Layout> headerLayout(std::span<const uint8_t> block) {
  if (block.size() < 4) return std::nullopt;
  ByteReader reader(block);
  const uint32_t sizeWord = reader.readU32LE();
  const bool sizeMatches = sizeWord == block.size();
  Layout layout;
  // At least 12 bytes are needed to read the format and its big-endian copy. A shorter block can
  // only be one of the unnumbered layouts.
  if (block.size() >= 12) {
    const int32_t format = reader.readI32LE();
    const int32_t copy = reader.readI32BE();
    // A format that matches its copy and is at least 1 marks a numbered block. If the copies
    // differ or the value is 0 or less, the checks fall through to the other layouts.
    if (format == copy && format >= kOldestNumberedFormat) {
      // A numbered block that is newer than 1480 or whose size word is wrong is refused outright
      // rather than retried as another layout.
      if (format > kProgramFormat || !sizeMatches) return std::nullopt;
      layout.format = format;
      layout.hasVersion = true;
      if (format >= kFirstCurrentFormat) {
        layout.kind = ChunkKind::Current;
        const int32_t tracks = reader.readI32LE();
        // A current block must hold 1..16 tracks. The reader check also covers a block too short
        // to hold the count.
        if (!reader.ok() || tracks < 1 || tracks > kChunkMaxTracks) return std::nullopt;
        layout.tracks = tracks;
        // Current blocks keep their version text at 32 and their records from 64.
        layout.versionOffset = 32;
        layout.recordsOffset = kChunkHeaderSize;
      } else {
        layout.kind = ChunkKind::Numbered;
        // Numbered blocks keep their version text at 12 and their records just after it, at 44.
        layout.versionOffset = 12;
        layout.recordsOffset = 12 + kVersionFieldSize;
      }
      return layout;
    }
  }
  // This test comes after the numbered check: exactly 10828 bytes whose first word is not their
  // size.
  if (block.size() == kCompactSize && !sizeMatches) {
    layout.kind = ChunkKind::Compact10828;
    layout.recordsOffset = 0;
    return layout;
  }
  // The layouts without a format number start with their size too.
  if (!sizeMatches) return std::nullopt;
  // "1." at offset 4 marks a version text directly after the size word. Anything else is read as
  // plain records from offset 4.
  if (block.size() >= 6 && block[4] == '1' && block[5] == '.') {
    layout.kind = ChunkKind::TextAt4;
    layout.hasVersion = true;
    layout.versionOffset = 4;
    layout.recordsOffset = 4 + kVersionFieldSize;
  } else {
    layout.kind = ChunkKind::Plain;
    layout.recordsOffset = 4;
  }
  return layout;
}

std::string_view versionOf(std::span<const uint8_t> block, const Layout& layout) {
  // Layouts without a version give an empty view, so they can never take the 1.22 tune conversion.
  if (!layout.hasVersion) return {};
  ByteReader reader(block);
  reader.seek(layout.versionOffset);
  return reader.readText(kVersionFieldSize);
}

// Fills in the record and tail shape once the version text is known.
void completeLayout(Layout& layout, std::string_view version) {
  // Version 1.22 is older than the current layout, which may carry any text.
  layout.knobTune = layout.kind != ChunkKind::Current && version == kKnobTuneVersion;
  // Compact records carry only velocities and 14 values, with no ranges, hold or fill. The chunk's
  // defaults stand in for everything else.
  if (layout.compact()) {
    layout.ranges = false;
    layout.holdAndFill = false;
    layout.values = kCompactValues;
    return;
  }
  // Current formats (1451 and up) always pass this test, while unnumbered layouts (format 0) never
  // do.
  layout.tuneScale = layout.format >= kTuneScaleFormat;
  layout.instrumentSlot = layout.format >= kTuneScaleFormat;
  // A 1.22 record carries 24 values with no padding, whatever its format.
  if (layout.knobTune) {
    layout.values = kKnobTuneValues;
  } else if (layout.format >= kTuneScaleFormat) {
    layout.values = kChunkTrackValues;
    layout.padding = kTrackPadding;
  } else {
    layout.values = kOldValues;
  }
}

// A path field: the text before its NUL, or none when it has no NUL.
std::string pathField(ByteReader& reader) {
  const std::span<const uint8_t> field = reader.readBytes(kPathFieldSize);
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  // A field with no NUL in its 256 bytes gives an empty path rather than 256 raw bytes.
  if (end == field.end()) return {};
  return std::string(field.begin(), end);
}

void readTrack(ByteReader& reader, const Layout& layout, ChunkTrack& track) {
  // The record's start is kept so that the values and the next record are found from the layout's
  // offsets rather than from the bytes consumed.
  const size_t start = reader.position();
  track.samplePath = pathField(reader);
  if (layout.ranges) {
    for (ChunkRange& range : track.ranges) {
      range.minimum = static_cast<int8_t>(reader.readU8());
      range.maximum = static_cast<int8_t>(reader.readU8());
      range.fill = static_cast<int8_t>(reader.readU8());
      // The stored pair (0, -1) becomes (-1, -1). The other values are kept as read.
      if (range.minimum == 0 && range.maximum == -1) range.minimum = -1;
    }
  }
  if (layout.tuneScale) {
    for (int8_t& flag : track.tuneScale) flag = static_cast<int8_t>(reader.readU8());
  }
  for (int s = 0; s < kChunkSteps; ++s) {
    for (int p = 0; p < kChunkPatterns; ++p) {
      track.velocity[static_cast<size_t>(p)][static_cast<size_t>(s)] =
          static_cast<int8_t>(reader.readU8());
    }
    // Without hold and fill bytes, those steps keep the constructor's defaults: hold 1 and fill 0.
    if (!layout.holdAndFill) continue;
    for (int p = 0; p < kChunkPatterns; ++p) {
      track.hold[static_cast<size_t>(p)][static_cast<size_t>(s)] =
          static_cast<int8_t>(reader.readU8());
    }
    for (int p = 0; p < kChunkPatterns; ++p) {
      track.fill[static_cast<size_t>(p)][static_cast<size_t>(s)] =
          static_cast<int8_t>(reader.readU8());
    }
  }
  reader.seek(start + layout.valuesOffset());
  // Values beyond layout.values keep the defaults set by the ChunkTrack constructor.
  for (int i = 0; i < layout.values; ++i) track.values[static_cast<size_t>(i)] = reader.readF32LE();
  // This skips the padding, so the reader lands at the next record.
  reader.seek(start + layout.recordSize());

  if (layout.knobTune) {
    // Knob tune runs from 0 to 1 with its centre at 0.5, and it maps to ±12 semitones. For
    // example, 0.75 becomes 6 and 0 becomes -12.
    track.values[kValueTune] = (track.values[kValueTune] - 0.5f) * 24.0f;
    track.values[kValueTuneVelocity] = track.values[kValueTuneVelocity] * 12.0f;
  }
  if (layout.compact()) {
    // These four values are forced in compact records, whatever their value bytes hold.
    track.values[kValueRandomMinimum] = -1.0f;
    track.values[kValueRandomMaximum] = -1.0f;
    track.values[kValueChoke] = 0.0f;
    track.values[kValueRandomFill] = 0.0f;
  }
}

// What a load sets where the oldest layout carries nothing.
void setCompactDefaults(ProgramChunk& chunk) {
  // The oldest layout carries only three sequencer values. These lines fill in the play switch,
  // internal tempo and fill attenuation.
  chunk.fullSequencerBlock = false;
  chunk.sequencer[kSeqPlaySwitch] = 1;
  chunk.sequencer[kSeqInternalTempo] = 120;
  chunk.sequencer[kSeqFillAttenuation] = 64;
  for (int band = 0; band < 3; ++band) {
    for (int k = 0; k < kValuesPerEqBand; ++k) {
      // Master value 1 + 3 × band + k takes track value 20 + 3 × band + k. For example, master
      // value 4 takes band 1's frequency.
      chunk.master[static_cast<size_t>(kMasterEqFirstBand + band * kValuesPerEqBand + k)] =
          defaultTrackValue(kValueEqFirstBand + band * kValuesPerEqBand + k);
    }
  }
}

}  // namespace

std::optional<ChunkKind> programChunkKind(std::span<const uint8_t> block) {
  const std::optional<Layout> layout = headerLayout(block);
  if (!layout) return std::nullopt;
  return layout->kind;
}

std::optional<ProgramChunk> readProgramChunk(std::span<const uint8_t> block) {
  std::optional<Layout> found = headerLayout(block);
  if (!found) return std::nullopt;
  Layout layout = *found;
  // completeLayout needs the version text, so the text is read first. The offset of that text lies
  // within a block already at least 12 or 6 bytes long.
  completeLayout(layout, versionOf(block, layout));

  // The fixed extent first, then the plug-in states it announces.
  const size_t fixedEnd = layout.fixedEnd();
  // The fixed extent is checked first, so every record, pair, sequencer and path read below lies
  // inside the block.
  if (fixedEnd > block.size()) return std::nullopt;
  ByteReader reader(block);
  uint64_t statesSize = 0;
  // With only 4 slots, the instrument entry stays at size 0 and program 0.
  int32_t slotSizes[kChunkEffectSlots + 1] = {};
  int32_t slotPrograms[kChunkEffectSlots + 1] = {};
  if (!layout.compact()) {
    // The slot block comes after the records, the pairs and the sequencer block.
    reader.seek(layout.recordsOffset + static_cast<size_t>(layout.tracks) * layout.recordSize() +
                kPairBlock + kSequencerBlock);
    const int slots = kChunkEffectSlots + (layout.instrumentSlot ? 1 : 0);
    for (int k = 0; k < slots; ++k) {
      slotSizes[k] = reader.readI32LE();
      slotPrograms[k] = reader.readI32LE();
      // Negative sizes are refused. The sum is kept in 64 bits so that five large sizes cannot
      // wrap.
      if (slotSizes[k] < 0) return std::nullopt;
      statesSize += static_cast<uint64_t>(slotSizes[k]);
    }
  }
  // The block must end exactly where the announced states end. For example, 8 current tracks with
  // 100 bytes of states must be 30252 bytes.
  if (!reader.ok() || fixedEnd + statesSize != block.size()) return std::nullopt;

  ProgramChunk chunk;
  chunk.versionText = std::string(versionOf(block, layout));
  // Each track starts from the ChunkTrack constructor's defaults before its record overwrites it.
  chunk.tracks.resize(static_cast<size_t>(layout.tracks));
  reader.seek(layout.recordsOffset);
  for (ChunkTrack& track : chunk.tracks) readTrack(reader, layout, track);
  for (int32_t& length : chunk.length) length = reader.readI32LE();
  for (int32_t& flag : chunk.inChain) flag = reader.readI32LE();
  if (layout.compact()) {
    // These are the first three sequencer values, in index order: selected pattern, play order and
    // swing.
    for (int i = 0; i < 3; ++i) chunk.sequencer[static_cast<size_t>(i)] = reader.readI32LE();
    setCompactDefaults(chunk);
    if (!reader.ok()) return std::nullopt;
    return chunk;
  }
  for (int32_t& value : chunk.sequencer) value = reader.readI32LE();
  // The slot block was already read above to find the sizes and programs.
  reader.skip(layout.slotBlockSize());
  for (float& value : chunk.master) value = reader.readF32LE();
  for (ChunkPlugin& effect : chunk.effects) effect.path = pathField(reader);
  for (int k = 0; k < kChunkEffectSlots; ++k) {
    ChunkPlugin& effect = chunk.effects[static_cast<size_t>(k)];
    effect.program = slotPrograms[k];
    const std::span<const uint8_t> state = reader.readBytes(static_cast<size_t>(slotSizes[k]));
    effect.state.assign(state.begin(), state.end());
  }
  // Without an instrument slot the instrument stays empty, which means no plug-in.
  if (layout.instrumentSlot) {
    chunk.instrument.program = slotPrograms[kChunkEffectSlots];
    const std::span<const uint8_t> state =
        reader.readBytes(static_cast<size_t>(slotSizes[kChunkEffectSlots]));
    chunk.instrument.state.assign(state.begin(), state.end());
  }
  if (!reader.ok()) return std::nullopt;
  return chunk;
}

}  // namespace vemo::drum
