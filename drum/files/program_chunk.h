// The program chunk: the drum machine's whole state as one binary block,
// handed to the host as its saved state, kept as the last state at close and
// wrapped into program files. All numbers little-endian unless marked.
//
// Current layout (format 1480), written:
//      0  total size          4  format 1480        8  format 1480, big-endian
//     12  track count T      16  16 zero bytes      32  version text, 32 bytes
//     64  T track records of 3580 bytes:
//           0 sample path (256)   256 random ranges: min, max, fill per pattern (48)
//         304 tune-scale flags (12)  316 per step: 16 velocities, 16 holds,
//         16 fills, one per pattern (3072)  3388 32 track values  3516 zero (64)
//   then  16 pattern lengths, 16 in-chain flags (int32)
//         sequencer block: 32 int32 (SequencerValue)
//         slot block: (state size, program) for effect slots 0..3, then the
//           instrument's
//         master block: 32 floats (MasterValue)
//         4 library paths of the effect slots, 256 bytes each
//         the effect slots' states, then the instrument's, as long as the
//           slot block says
// Step, range and flag bytes hold the integer part of the value, signed.
//
// Older layouts are read, never written (ChunkKind says how each is told
// apart). Every offset and size is checked against the block before
// anything is read: a block that does not hold its whole layout, a newer
// format, or an unknown layout is refused as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vemo::drum {

inline constexpr int32_t kProgramFormat = 1480;
inline constexpr const char* kProgramVersionText = "1.50";
inline constexpr int kChunkPatterns = 16;
inline constexpr int kChunkSteps = 64;
inline constexpr int kChunkMaxTracks = 16;
inline constexpr int kChunkTrackValues = 32;
inline constexpr int kChunkSequencerValues = 32;
inline constexpr int kChunkMasterValues = 32;
inline constexpr int kChunkEffectSlots = 4;
inline constexpr int kChunkTuneScaleFlags = 12;
inline constexpr size_t kChunkHeaderSize = 64;
inline constexpr size_t kChunkTrackRecordSize = 3580;
// Everything but the track records and the plug-in states.
inline constexpr size_t kChunkFixedSize = 1512;

// The values of a track record, in stored order.
enum TrackValue : int {
  kValueLevel = 0,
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
  kValueRandomMinimum,
  kValueMute,
  kValueChoke,
  kValueRandomMaximum,
  kValueRandomFill,
  kValueTuneScaleOn,
  kValueSynthOn,
  kValueEqOnSample,
  kValueEqFirstBand,  // frequency, Q, gain of bands 0, 1, 2: values 20..28
  kValueSynthSampleMix = 29,
  kValueEqOnSynth = 30,
  kValuePhaseInvert = 31,
};
inline constexpr int kValuesPerEqBand = 3;

// The values of the sequencer block; indexes 15..31 are zero.
enum SequencerValue : int {
  kSeqSelectedPattern = 0,
  kSeqPlayOrder,
  kSeqSwing,
  kSeqRandomAuto,
  kSeqRandomPerPattern,
  kSeqPlaySwitch,
  kSeqInternalTempo,
  kSeqFirstSlotOn,  // the on flags of effect slots 0..3: values 7..10
  kSeqTriggerMode = 11,
  kSeqTriggerKey,
  kSeqRandomGraphShown,
  kSeqFillAttenuation,
};

// The values of the master block; indexes 18..31 are zero.
enum MasterValue : int {
  kMasterEqOn = 0,
  kMasterEqFirstBand,  // frequency, Q, gain of bands 0, 1, 2: values 1..9
  // The random graph's rectangles: A left, B left, A right, B right, A top,
  // B top, A bottom, B bottom.
  kMasterGraphFirst = 10,
};

// The default of a track value that a record does not carry.
float defaultTrackValue(int index);

struct ChunkRange {
  int8_t minimum = -1;
  int8_t maximum = -1;
  int8_t fill = 0;
  bool operator==(const ChunkRange&) const = default;
};

struct ChunkTrack {
  std::string samplePath;  // stored form (program_paths.h)
  std::array<ChunkRange, kChunkPatterns> ranges{};
  std::array<int8_t, kChunkTuneScaleFlags> tuneScale{};
  using StepBytes = std::array<std::array<int8_t, kChunkSteps>, kChunkPatterns>;
  StepBytes velocity{};  // [pattern][step]
  StepBytes hold{};
  StepBytes fill{};
  std::array<float, kChunkTrackValues> values{};

  ChunkTrack();  // every value at its default, flags 1, steps empty (hold 1)
  bool operator==(const ChunkTrack&) const = default;
};

// A hosted plug-in's saved state: its library path (effect slots only; the
// stored form), its current program and its state blob (empty: no plug-in).
struct ChunkPlugin {
  std::string path;
  int32_t program = 0;
  std::vector<uint8_t> state;
  bool operator==(const ChunkPlugin&) const = default;
};

struct ProgramChunk {
  std::string versionText = kProgramVersionText;
  std::vector<ChunkTrack> tracks;  // 1..16 records
  std::array<int32_t, kChunkPatterns> length{};
  std::array<int32_t, kChunkPatterns> inChain{};
  std::array<int32_t, kChunkSequencerValues> sequencer{};
  std::array<float, kChunkMasterValues> master{};
  std::array<ChunkPlugin, kChunkEffectSlots> effects;
  ChunkPlugin instrument;
  // False for the oldest layout, which carries only the selected pattern,
  // play order and swing: the other sequencer values and the master block
  // then hold the values a load sets, except fill attenuation, trigger mode
  // and trigger key, which a load keeps.
  bool fullSequencerBlock = true;

  bool operator==(const ProgramChunk&) const = default;
};

// The layouts a block is read as.
enum class ChunkKind {
  Current,       // format 1451..1480: track count at 12, records from 64
  Numbered,      // format 1..1450 with its big-endian copy: 8 tracks, text at 12, records from 44
  TextAt4,       // no format, "1." at 4: 8 tracks, text at 4, records from 36
  Plain,         // no format, no text: 8 tracks, records from 4
  Compact10828,  // 10828 bytes not starting with their size: 8 short records from 0
};

// The bytes of the current layout. Paths that do not fit their field are
// written empty; a chunk of more than 16 tracks writes the first 16.
std::vector<uint8_t> writeProgramChunk(const ProgramChunk& chunk);
// The byte count writeProgramChunk gives.
size_t programChunkSize(const ProgramChunk& chunk);

// Reads a block in any known layout into a chunk in the current layout's
// terms: values a record does not carry take their defaults, old knob-valued
// tunes are converted to semitones, tune-scale flags a record lacks are 1,
// a range stored as (0, -1) reads as (-1, -1). Nothing for a refused block.
// A path field without a NUL in its 256 bytes reads as no path.
std::optional<ProgramChunk> readProgramChunk(std::span<const uint8_t> block);

// The layout of a block, or nothing for a refused one (shorter than 4
// bytes, a newer format, or none it fits); a shallow test of the header.
std::optional<ChunkKind> programChunkKind(std::span<const uint8_t> block);

}  // namespace vemo::drum
