/*
 * Reads a RIFF/WAVE file from memory or disk into one float vector per channel. readFrom locates
 * the first 'fmt ' and 'data' chunks and validates the format record. It then reads the data chunk
 * in blocks of whole frames and decodes each interleaved sample into its channel. Failures become
 * error text in the result, never exceptions, and the two entry points differ only in the
 * ByteSource they wrap.
 */
#include "tools/wavio/wav_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "tools/wavio/byte_source.h"
#include "tools/wavio/little_endian.h"
#include "tools/wavio/wav_format.h"

namespace wavio {
namespace {

constexpr std::uint64_t kRiffHeaderSize = 12;
constexpr std::uint64_t kChunkHeaderSize = 8;
constexpr std::uint64_t kPlainFormatSize = 16;
// The extensible record: the 16 plain bytes, a two-byte extension size that must be at least 22,
// and an extension whose sub-format GUID starts at byte 24.
constexpr std::uint64_t kExtensibleFormatSize = 40;
// Bytes of sample data converted per read, rounded down to whole frames.
constexpr std::size_t kReadBlockBytes = 64 * 1024;

struct Chunk {
  std::uint64_t offset = 0;  // of the chunk's body
  std::uint64_t size = 0;    // bytes of the body present in the file
};

enum class SampleCoding { Unsigned8, Signed16, Signed24, Signed32, Float32 };

// Filled by parseFormat. coding selects the decoder, and blockAlign is the byte size of one
// interleaved frame, checked to equal channels times bytes per sample.
struct Format {
  SampleCoding coding = SampleCoding::Signed16;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t blockAlign = 0;
  WavStoredFormat stored;
};

// A chunk id as text for messages, with unprintable bytes shown as '?'.
std::string idText(const std::uint8_t* id) {
  std::string text = "'";
  for (int i = 0; i < 4; ++i) {
    // Only bytes 0x20 to 0x7E pass through, so a corrupt id cannot put control characters into a
    // message.
    text += (id[i] >= 0x20 && id[i] < 0x7f) ? static_cast<char>(id[i]) : '?';
  }
  return text + "'";
}

// Finds the first "fmt " and "data" chunks. Returns an error text or empty.
std::string findChunks(ByteSource& source, std::optional<Chunk>& format,
                       std::optional<Chunk>& data) {
  const std::uint64_t fileSize = source.size();
  std::array<std::uint8_t, kRiffHeaderSize> riff{};
  if (fileSize < kRiffHeaderSize || !source.read(0, riff)) {
    return "not a WAV file: too short for a RIFF header";
  }
  // RIFX and RF64 are recognised only to give a specific refusal.
  if (hasId(riff.data(), "RIFX")) {
    return "big-endian (RIFX) WAV files are not supported";
  }
  if (hasId(riff.data(), "RF64")) {
    return "RF64 WAV files are not supported";
  }
  if (!hasId(riff.data(), "RIFF") || !hasId(riff.data() + 8, "WAVE")) {
    return "not a WAV file: no RIFF/WAVE header";
  }
  // The RIFF size field is not trusted: chunks are walked to the end of the
  // file, or until both chunks of interest are found.
  std::uint64_t offset = kRiffHeaderSize;
  // Each pass needs a full 8-byte header. offset never exceeds fileSize here because the loop
  // stops when a step overshoots, so the subtraction cannot wrap.
  while (!(format && data) && fileSize - offset >= kChunkHeaderSize) {
    std::array<std::uint8_t, kChunkHeaderSize> header{};
    if (!source.read(offset, header)) {
      return "read error at byte " + std::to_string(offset);
    }
    const std::uint64_t body = offset + kChunkHeaderSize;
    const std::uint64_t declared = readU32(header.data() + 4);
    const std::uint64_t available = fileSize - body;
    const bool isData = hasId(header.data(), "data");
    // Example: a 'data' chunk declaring 1000 bytes with 600 left is kept as 600 bytes; any other
    // chunk that overruns the file is an error.
    if (declared > available) {
      if (isData && !data) {
        // A data chunk cut short (an interrupted recording): read what is
        // there. Nothing can follow it.
        data = Chunk{body, available};
        break;
      }
      return "the " + idText(header.data()) + " chunk at byte " + std::to_string(offset) +
             " declares " + std::to_string(declared) + " bytes but only " +
             std::to_string(available) + " remain";
    }
    // Later duplicates of either chunk are skipped; the first one wins.
    if (hasId(header.data(), "fmt ") && !format) {
      format = Chunk{body, declared};
    } else if (isData && !data) {
      data = Chunk{body, declared};
    }
    // Odd-sized chunks are followed by a pad byte, which may be missing at
    // the very end of the file.
    offset = body + declared + (declared & 1);
    // A missing final pad byte leaves offset one past the end; stopping here keeps fileSize -
    // offset from wrapping.
    if (offset > fileSize) {
      break;
    }
  }
  if (!format) {
    return "no 'fmt ' chunk";
  }
  if (!data) {
    return "no 'data' chunk";
  }
  return {};
}

// Reads and checks the format record. Returns an error text or empty.
std::string parseFormat(ByteSource& source, const Chunk& chunk, Format& format) {
  // A record shorter than 16 bytes lacks the block-align and bits fields read below.
  if (chunk.size < kPlainFormatSize) {
    return "the 'fmt ' chunk is too short (" + std::to_string(chunk.size) + " bytes)";
  }
  std::array<std::uint8_t, kExtensibleFormatSize> record{};
  // Only the first 40 bytes are read. A longer record's extra bytes are ignored, and a shorter one
  // leaves zeros in the rest of record.
  const std::uint64_t recordSize = std::min<std::uint64_t>(chunk.size, kExtensibleFormatSize);
  if (!source.read(chunk.offset, std::span(record.data(), recordSize))) {
    return "read error in the 'fmt ' chunk";
  }
  std::uint16_t tag = readU16(&record[0]);
  format.channels = readU16(&record[2]);
  format.sampleRate = readU32(&record[4]);
  format.blockAlign = readU16(&record[12]);
  const std::uint16_t bits = readU16(&record[14]);

  if (tag == kFormatExtensible) {
    // record[16] is the declared extension size; below 22 it does not reach the GUID.
    if (recordSize < kExtensibleFormatSize || readU16(&record[16]) < 22) {
      return "the extensible 'fmt ' chunk is too short";
    }
    const std::uint8_t* guid = &record[24];
    // Only a sub-format whose last fourteen bytes match kExtensibleGuidTail is accepted. Its first
    // two bytes then become the tag checked below, so an extensible PCM file decodes like a plain
    // one.
    if (std::memcmp(guid + 2, kExtensibleGuidTail, sizeof kExtensibleGuidTail) != 0) {
      return "unsupported extensible sub-format";
    }
    tag = readU16(guid);
    format.stored.extensible = true;
  }
  if (format.channels == 0) {
    return "the file declares no channels";
  }
  if (format.sampleRate == 0 || format.sampleRate > kMaxSampleRate) {
    return "sample rate " + std::to_string(format.sampleRate) + " Hz is out of range (1 to " +
           std::to_string(kMaxSampleRate) + ")";
  }
  format.stored.bitsPerSample = bits;
  if (tag == kFormatPcm && bits == 8) {
    format.coding = SampleCoding::Unsigned8;
  } else if (tag == kFormatPcm && bits == 16) {
    format.coding = SampleCoding::Signed16;
  } else if (tag == kFormatPcm && bits == 24) {
    format.coding = SampleCoding::Signed24;
  } else if (tag == kFormatPcm && bits == 32) {
    format.coding = SampleCoding::Signed32;
  } else if (tag == kFormatIeeeFloat && bits == 32) {
    format.coding = SampleCoding::Float32;
    format.stored.floatingPoint = true;
  } else if (tag == kFormatPcm || tag == kFormatIeeeFloat) {
    return "unsupported sample size: " + std::to_string(bits) + "-bit " +
           (tag == kFormatPcm ? "PCM" : "float");
  } else {
    return "unsupported format tag " + std::to_string(tag) + " (only PCM and IEEE float are read)";
  }
  // Example: stereo 24-bit needs blockAlign 6. The check also ensures blockAlign is never zero and
  // that blockAlign / channels is the sample size decodeFrames steps by.
  const std::uint32_t expectedAlign = static_cast<std::uint32_t>(format.channels) * (bits / 8);
  if (format.blockAlign != expectedAlign) {
    return "block align " + std::to_string(format.blockAlign) + " does not match " +
           std::to_string(format.channels) + " channels of " + std::to_string(bits) + " bits";
  }
  return {};
}

float decodeSample(SampleCoding coding, const std::uint8_t* p) noexcept {
  switch (coding) {
    case SampleCoding::Unsigned8:
      // 8-bit PCM is unsigned with 128 as silence: 0 maps to -1.0 and 255 to 127/128.
      return static_cast<float>(static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
    case SampleCoding::Signed16:
      return static_cast<float>(static_cast<std::int16_t>(readU16(p))) * (1.0f / 32768.0f);
    case SampleCoding::Signed24: {
      const std::int32_t raw = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      // Sign-extends 24 bits: 0xFFFFFF xor 0x800000 is 0x7FFFFF, and subtracting 0x800000 gives
      // -1.
      return static_cast<float>((raw ^ 0x800000) - 0x800000) * (1.0f / 8388608.0f);
    }
    case SampleCoding::Signed32:
      return static_cast<float>(static_cast<std::int32_t>(readU32(p))) * (1.0f / 2147483648.0f);
    case SampleCoding::Float32:
      // Float samples pass through unscaled, so values outside -1 to 1 are kept.
      return std::bit_cast<float>(readU32(p));
  }
  return 0.0f;
}

// Converts `frames` interleaved frames into the channels from `firstFrame`.
void decodeFrames(const Format& format, const std::uint8_t* bytes, std::size_t frames,
                  std::size_t firstFrame, std::vector<std::vector<float>>& channels) {
  const std::size_t bytesPerSample = format.blockAlign / format.channels;
  for (std::size_t c = 0; c < format.channels; ++c) {
    float* out = channels[c].data() + firstFrame;
    // A channel's samples sit bytesPerSample into each frame and blockAlign apart; 16-bit stereo
    // reads channel 1 at bytes 2, 6, 10 and so on.
    const std::uint8_t* in = bytes + c * bytesPerSample;
    for (std::size_t f = 0; f < frames; ++f, in += format.blockAlign) {
      out[f] = decodeSample(format.coding, in);
    }
  }
}

WavReadResult readFrom(ByteSource& source) {
  WavReadResult result;
  std::optional<Chunk> formatChunk;
  std::optional<Chunk> dataChunk;
  result.error = findChunks(source, formatChunk, dataChunk);
  if (!result.ok()) {
    return result;
  }
  Format format;
  result.error = parseFormat(source, *formatChunk, format);
  if (!result.ok()) {
    return result;
  }
  result.stored = format.stored;

  // Whole frames only: a partial frame at the end is dropped.
  const std::uint64_t frameCount = dataChunk->size / format.blockAlign;
  // Guards the size_t conversion of frameCount before allocating; later allocation failures land
  // in the bad_alloc handler.
  if (frameCount > SIZE_MAX / sizeof(float)) {
    result.error = "the 'data' chunk is too large for this machine";
    return result;
  }
  try {
    result.audio.sampleRate = format.sampleRate;
    result.audio.channels.assign(format.channels, std::vector<float>(frameCount));
    const std::size_t framesPerBlock =
        std::max<std::size_t>(1, kReadBlockBytes / format.blockAlign);
    std::vector<std::uint8_t> block(framesPerBlock * format.blockAlign);
    for (std::uint64_t done = 0; done < frameCount;) {
      const std::size_t frames =
          static_cast<std::size_t>(std::min<std::uint64_t>(framesPerBlock, frameCount - done));
      const std::uint64_t offset = dataChunk->offset + done * format.blockAlign;
      if (!source.read(offset, std::span(block.data(), frames * format.blockAlign))) {
        // A failed read discards the partly decoded audio and the stored format, returning only
        // the error.
        result = {};
        result.error = "read error in the 'data' chunk at byte " + std::to_string(offset);
        return result;
      }
      decodeFrames(format, block.data(), frames, static_cast<std::size_t>(done),
                   result.audio.channels);
      done += frames;
    }
  } catch (const std::bad_alloc&) {
    // Reset as well, so no partly allocated channels are returned with the error.
    result = {};
    result.error = "not enough memory for " + std::to_string(frameCount) + " frames of " +
                   std::to_string(format.channels) + " channels";
  }
  return result;
}

// Nothing thrown inside (allocation of messages, stream errors) leaves the
// reader as an exception.
template <typename Read>
WavReadResult guarded(Read read) noexcept {
  try {
    return read();
  } catch (const std::exception& e) {
    WavReadResult result;
    result.error = e.what();
    return result;
  }
}

}  // namespace

// fileBytes is only borrowed during the call; the decoded samples are copied into the result.
WavReadResult readWav(std::span<const std::uint8_t> fileBytes) {
  return guarded([&] {
    MemoryByteSource source(fileBytes);
    return readFrom(source);
  });
}

WavReadResult readWavFile(const std::filesystem::path& path) {
  return guarded([&] {
    FileByteSource source(path);
    // Open failures come back as text on the source, not as exceptions, and pass through
    // unchanged, with no path in the message.
    if (!source.error().empty()) {
      WavReadResult result;
      result.error = source.error();
      return result;
    }
    return readFrom(source);
  });
}

}  // namespace wavio
