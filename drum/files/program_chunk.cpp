// The program chunk's defaults and the writer of its current layout.
#include <algorithm>

#include "common/byte_writer.h"
#include "drum/files/program_chunk.h"
#include "drum/files/program_paths.h"

namespace vemo::drum {
namespace {

// Equaliser band defaults: 100, 500 and 2000 Hz, Q 0.707, 0 dB.
constexpr float kEqFrequency[3] = {0.2407676f, 0.4815352f, 0.6889311f};
constexpr float kEqQ = 0.707f;

// These zero bytes close each track record. Adding 256 + 48 + 12 + 3072 + 128 + 64 gives 3580,
// which is kChunkTrackRecordSize.
constexpr size_t kTrackPadding = 64;
// These zeros fill bytes 16..31, so the 32-byte version field ends at the record start, 64.
constexpr size_t kHeaderZeros = 16;
constexpr size_t kVersionFieldSize = 32;

// Extra tracks beyond 16 are dropped, and the count field written later uses this same capped
// value.
size_t trackCountOf(const ProgramChunk& chunk) {
  return std::min<size_t>(chunk.tracks.size(), kChunkMaxTracks);
}

void writeTrack(ByteWriter& out, const ChunkTrack& track) {
  // The path must be shorter than 256 characters so that a terminating NUL fits, and it must
  // contain no NUL, because the reader stops at the first NUL and a field without one reads as no
  // path.
  const bool fits =
      track.samplePath.size() < kPathFieldSize && track.samplePath.find('\0') == std::string::npos;
  out.writeText(fits ? track.samplePath : std::string(), kPathFieldSize);
  for (const ChunkRange& range : track.ranges) {
    // Signed values are stored as their two's-complement byte. For example, -1 is stored as 0xFF
    // and the reader casts it back.
    out.writeU8(static_cast<uint8_t>(range.minimum));
    out.writeU8(static_cast<uint8_t>(range.maximum));
    out.writeU8(static_cast<uint8_t>(range.fill));
  }
  for (const int8_t flag : track.tuneScale) out.writeU8(static_cast<uint8_t>(flag));
  // The layout is step-major: for each of the 64 steps come 16 velocities, then 16 holds, then 16
  // fills (48 bytes), giving 3072 bytes in all.
  for (int s = 0; s < kChunkSteps; ++s) {
    for (const ChunkTrack::StepBytes* bytes : {&track.velocity, &track.hold, &track.fill}) {
      for (int p = 0; p < kChunkPatterns; ++p) {
        out.writeU8(static_cast<uint8_t>((*bytes)[static_cast<size_t>(p)][static_cast<size_t>(s)]));
      }
    }
  }
  for (const float value : track.values) out.writeF32LE(value);
  out.writeZeros(kTrackPadding);
}

void writeSlot(ByteWriter& out, const ChunkPlugin& plugin) {
  // Each slot takes 8 bytes: the size of the state blob, then the program. The blob itself follows
  // after the paths.
  out.writeU32LE(static_cast<uint32_t>(plugin.state.size()));
  out.writeI32LE(plugin.program);
}

}  // namespace

// Named values have fixed defaults, indexes 20..28 take equaliser defaults, and every other index
// defaults to 0.
float defaultTrackValue(int index) {
  switch (index) {
    case kValueLevel:
      return 0.869176f;
    case kValuePan:
      return 0.5f;
    case kValueLevelVelocity:
      return 1.0f;
    case kValueDecay:
      return 1.0f;
    case kValueSampleEnd:
      return 1.0f;
    case kValueRandomMinimum:
      return -1.0f;
    case kValueRandomMaximum:
      return -1.0f;
    case kValueSynthSampleMix:
      return 0.5f;
    default:
      break;
  }
  // For example, index 24 gives band (24 - 20) / 3 = 1 and member 4 % 3 = 1, so it returns the Q,
  // 0.707. Index 25 is band 1's gain, 0.
  if (index >= kValueEqFirstBand && index < kValueEqFirstBand + 3 * kValuesPerEqBand) {
    const int band = (index - kValueEqFirstBand) / kValuesPerEqBand;
    switch ((index - kValueEqFirstBand) % kValuesPerEqBand) {
      case 0:
        return kEqFrequency[band];
      case 1:
        return kEqQ;
      default:
        return 0.0f;
    }
  }
  return 0.0f;
}

ChunkTrack::ChunkTrack() {
  // Tune-scale flags default to 1 and holds to 1, so that an unused step still reads as an empty
  // step with hold 1.
  tuneScale.fill(1);
  for (auto& pattern : hold) pattern.fill(1);
  for (int i = 0; i < kChunkTrackValues; ++i) values[static_cast<size_t>(i)] = defaultTrackValue(i);
}

size_t programChunkSize(const ProgramChunk& chunk) {
  // The fixed size 1512 is the header (64), lengths and chain flags (128), sequencer (128), five
  // slots (40), master (128) and four paths (1024). For example, 8 tracks with no plug-ins give
  // 1512 + 8 × 3580 = 30152.
  size_t size = kChunkFixedSize + trackCountOf(chunk) * kChunkTrackRecordSize;
  for (const ChunkPlugin& effect : chunk.effects) size += effect.state.size();
  return size + chunk.instrument.state.size();
}

std::vector<uint8_t> writeProgramChunk(const ProgramChunk& chunk) {
  const size_t tracks = trackCountOf(chunk);
  const size_t total = programChunkSize(chunk);
  std::vector<uint8_t> bytes;
  bytes.reserve(total);
  ByteWriter out(bytes);
  // The reader refuses the block unless this first word equals the block's size.
  out.writeU32LE(static_cast<uint32_t>(total));
  out.writeI32LE(kProgramFormat);
  // The format is written again in big-endian order. The reader recognises a numbered layout only
  // when both copies agree.
  out.writeI32BE(kProgramFormat);
  out.writeI32LE(static_cast<int32_t>(tracks));
  out.writeZeros(kHeaderZeros);
  out.writeText(chunk.versionText, kVersionFieldSize);
  for (size_t t = 0; t < tracks; ++t) writeTrack(out, chunk.tracks[t]);
  for (const int32_t length : chunk.length) out.writeI32LE(length);
  for (const int32_t flag : chunk.inChain) out.writeI32LE(flag);
  for (const int32_t value : chunk.sequencer) out.writeI32LE(value);
  for (const ChunkPlugin& effect : chunk.effects) writeSlot(out, effect);
  writeSlot(out, chunk.instrument);
  for (const float value : chunk.master) out.writeF32LE(value);
  for (const ChunkPlugin& effect : chunk.effects) {
    // An effect path must leave room for the NUL; otherwise an empty path is written.
    const bool fits = effect.path.size() < kPathFieldSize;
    out.writeText(fits ? effect.path : std::string(), kPathFieldSize);
  }
  // State blobs follow in slot order, effects first and then the instrument, with lengths matching
  // the sizes in the slot block.
  for (const ChunkPlugin& effect : chunk.effects) out.writeBytes(effect.state);
  out.writeBytes(chunk.instrument.state);
  return bytes;
}

}  // namespace vemo::drum
