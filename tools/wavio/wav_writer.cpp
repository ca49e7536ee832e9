/*
 * Turns float channels into WAV bytes, either all at once in memory (encodeWav) or through
 * WavFileWriter, which streams blocks into a temporary file beside the target. Both paths share
 * checkLayout for the channel, rate and block-align limits, header for the RIFF, fmt, optional
 * fact and data headers, and encodeFrames for interleaving. The writer needs open, then any number
 * of write calls, then finish: open writes a zero-frame header, and finish seeks back, rewrites it
 * with the real sizes and renames the temporary over the target. The first failure stays in error_
 * and is returned by every later call, while discard closes and deletes the temporary.
 */
#include "tools/wavio/wav_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <random>
#include <system_error>

#include "tools/wavio/little_endian.h"
#include "tools/wavio/wav_format.h"

namespace wavio {
namespace {

// Frames encoded per fwrite; block_ holds this many, e.g. 4096 frames × 4 bytes = 16384 bytes for
// stereo 16-bit.
constexpr std::size_t kFramesPerBlock = 4096;
// Room for the headers (at most 58 bytes) inside the 32-bit RIFF size.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 64;

// Checks that audio of this shape can be stored; returns an error text or
// empty, and the block align.
std::string checkLayout(std::size_t channels, std::uint32_t sampleRate, WavSampleFormat format,
                        std::uint16_t& blockAlign) {
  if (channels == 0) {
    return "nothing to write: no channels";
  }
  if (sampleRate == 0 || sampleRate > kMaxSampleRate) {
    return "sample rate " + std::to_string(sampleRate) + " Hz is out of range (1 to " +
           std::to_string(kMaxSampleRate) + ")";
  }
  // Only two formats exist: 4 bytes per Float32 sample, 2 per Pcm16 sample.
  const std::uint64_t bytesPerSample = format == WavSampleFormat::Float32 ? 4 : 2;
  const std::uint64_t align = static_cast<std::uint64_t>(channels) * bytesPerSample;
  // blockAlign is a 16-bit fmt field; e.g. Float32 with 16384 channels gives 65536, one too many.
  if (align > std::numeric_limits<std::uint16_t>::max()) {
    return "too many channels for a WAV file: " + std::to_string(channels);
  }
  // The byte-rate field is 32 bits, and header computes it as sampleRate * blockAlign in 32-bit
  // arithmetic, so the product must fit here.
  if (static_cast<std::uint64_t>(sampleRate) * align > std::numeric_limits<std::uint32_t>::max()) {
    return "too many channels at this sample rate for a WAV file";
  }
  blockAlign = static_cast<std::uint16_t>(align);
  return {};
}

std::string tooLong(std::uint64_t frames) {
  return "too long for a WAV file: " + std::to_string(frames) + " frames";
}

// The header for `frames` frames; its size does not depend on `frames`, so a
// file can start with a placeholder and get the real one at the end.
std::vector<std::uint8_t> header(std::size_t channels, std::uint32_t sampleRate,
                                 WavSampleFormat format, std::uint16_t blockAlign,
                                 std::uint64_t frames) {
  const bool isFloat = format == WavSampleFormat::Float32;
  // Callers keep frames × blockAlign within kMaxDataBytes, so this 32-bit cast and the RIFF size
  // below do not wrap.
  const auto dataBytes = static_cast<std::uint32_t>(frames * blockAlign);
  // Non-PCM data carries an 18-byte format record and a 'fact' chunk.
  const std::uint32_t formatSize = isFloat ? 18 : 16;
  const std::uint32_t factSize = isFloat ? 12 : 0;
  std::vector<std::uint8_t> out;
  appendId(out, "RIFF");
  // The RIFF size counts everything after its own 8 bytes; e.g. stereo Pcm16 with 1000 frames
  // gives 4 + 8 + 16 + 0 + 8 + 4000 = 4036.
  appendU32(out, 4 + 8 + formatSize + factSize + 8 + dataBytes);
  appendId(out, "WAVE");
  appendId(out, "fmt ");
  appendU32(out, formatSize);
  appendU16(out, isFloat ? kFormatIeeeFloat : kFormatPcm);
  appendU16(out, static_cast<std::uint16_t>(channels));
  appendU32(out, sampleRate);
  appendU32(out, sampleRate * blockAlign);
  appendU16(out, blockAlign);
  // Bits per sample are derived back from the align; e.g. 8 bytes / 2 channels × 8 = 32.
  appendU16(out, static_cast<std::uint16_t>(blockAlign / channels * 8));
  if (isFloat) {
    appendU16(out, 0);  // no extension
    appendId(out, "fact");
    appendU32(out, 4);
    appendU32(out, static_cast<std::uint32_t>(frames));
  }
  appendId(out, "data");
  appendU32(out, dataBytes);
  return out;
}

std::int16_t toPcm16(float value) noexcept {
  // NaN is written as silence, since clamp and rounding give no meaningful value for it.
  if (std::isnan(value)) {
    return 0;
  }
  // E.g. 0.5 gives 16384, 1.0 gives 32768 and is clamped to 32767, and -1.0 gives -32768.
  const double scaled = std::round(static_cast<double>(value) * 32768.0);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// Interleaves `count` frames of the channels into `out` (count × block align
// bytes).
void encodeFrames(const float* const* channels, std::size_t channelCount, WavSampleFormat format,
                  std::size_t count, std::uint8_t* out) {
  for (std::size_t f = 0; f < count; ++f) {
    for (std::size_t c = 0; c < channelCount; ++c) {
      const float value = channels[c][f];
      if (format == WavSampleFormat::Float32) {
        // The shifts emit the low byte first, so the output is little-endian whatever the host
        // byte order.
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
          *out++ = static_cast<std::uint8_t>(bits >> shift);
        }
      } else {
        // The unsigned cast keeps the two's-complement bits, which are then stored low byte first.
        const auto bits = static_cast<std::uint16_t>(toPcm16(value));
        *out++ = static_cast<std::uint8_t>(bits);
        *out++ = static_cast<std::uint8_t>(bits >> 8);
      }
    }
  }
}

// One pointer per channel of `audio`, from frame `first` on.
std::vector<const float*> channelPointers(const WavAudio& audio, std::size_t first) {
  std::vector<const float*> pointers;
  for (const auto& channel : audio.channels) pointers.push_back(channel.data() + first);
  return pointers;
}

// The whole audio is checked before anything is written.
std::string checkAudio(const WavAudio& audio, WavSampleFormat format, std::uint16_t& blockAlign) {
  const std::size_t frames = audio.frameCount();
  for (const auto& channel : audio.channels) {
    if (channel.size() != frames) {
      return "the channels differ in length";
    }
  }
  std::string error = checkLayout(audio.channels.size(), audio.sampleRate, format, blockAlign);
  // The product is taken in 64 bits so it cannot wrap before the comparison.
  if (error.empty() && static_cast<std::uint64_t>(frames) * blockAlign > kMaxDataBytes) {
    error = tooLong(frames);
  }
  return error;
}

std::string systemMessage(int error) {
  // An errno of 0 means the failing call did not report a cause.
  return error != 0 ? std::generic_category().message(error) : std::string("unknown error");
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
#if defined(_WIN32)
  // _wfopen takes a wide mode string; the modes used here are ASCII, so widening each char is
  // enough.
  std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wideMode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

// Creates a new file with an unguessable name in the folder of `target`;
// "x" refuses to open anything that already exists there (a planted link).
std::FILE* createTemporaryBeside(const std::filesystem::path& target,
                                 std::filesystem::path& temporary, std::string& error) {
  std::random_device entropy;
  // Only a name collision (EEXIST) leads to another attempt; any other error stops at once, and
  // after 16 collisions the call gives up.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x.partial", entropy(), entropy());
    temporary = target;
    temporary += suffix;
    // Cleared so that a failure which does not set errno is reported as "unknown error" rather
    // than a stale cause.
    errno = 0;
    if (std::FILE* file = openFile(temporary, "wbx")) {
      return file;
    }
    if (errno != EEXIST) {
      error = "cannot create " + temporary.string() + ": " + systemMessage(errno);
      return nullptr;
    }
  }
  error = "cannot create a temporary file beside the output";
  return nullptr;
}

WavWriteResult failure(std::string error) {
  WavWriteResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

WavFileWriter::~WavFileWriter() { discard(); }

// Each part resets its member, so repeated calls do nothing more.
void WavFileWriter::discard() noexcept {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
  }
}

std::uint64_t WavFileWriter::maxFrames() const noexcept {
  // This is 0 before a successful open; with a block align of 4 it is (4294967295 − 64) / 4 =
  // 1073741807 frames.
  return blockAlign_ == 0 ? 0 : kMaxDataBytes / blockAlign_;
}

WavWriteResult WavFileWriter::open(const std::filesystem::path& path, std::size_t channels,
                                   std::uint32_t sampleRate, WavSampleFormat format) {
  // Reopening abandons any unfinished earlier file and deletes its temporary.
  discard();
  frames_ = 0;
  error_ = checkLayout(channels, sampleRate, format, blockAlign_);
  if (!error_.empty()) return failure(error_);
  target_ = path;
  channels_ = channels;
  format_ = format;
  file_ = createTemporaryBeside(path, temporary_, error_);
  if (file_ == nullptr) {
    // The failed attempt may have left a candidate name in temporary_; clearing it keeps discard
    // from deleting a file this writer never created.
    temporary_.clear();
    return failure(error_);
  }
  // Sized once here, then reused by every write call.
  block_.resize(kFramesPerBlock * blockAlign_);
  // The header is written now with no frames and again with the real sizes.
  const std::vector<std::uint8_t> head = header(channels, sampleRate, format, blockAlign_, 0);
  if (std::fwrite(head.data(), 1, head.size(), file_) != head.size()) {
    error_ = "cannot write: " + systemMessage(errno);
    discard();
    return failure(error_);
  }
  sampleRate_ = sampleRate;
  return {};
}

WavWriteResult WavFileWriter::write(const float* const* channels, std::size_t frames) {
  if (!error_.empty()) return failure(error_);
  if (file_ == nullptr) return failure("the file is not open");
  if (frames_ + frames > maxFrames()) {
    error_ = tooLong(frames_ + frames);
    discard();
    return failure(error_);
  }
  // A copy of the pointers, so they can advance block by block without touching the caller's
  // array.
  std::vector<const float*> at(channels, channels + channels_);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t count = std::min(kFramesPerBlock, frames - done);
    encodeFrames(at.data(), channels_, format_, count, block_.data());
    const std::size_t bytes = count * blockAlign_;
    if (std::fwrite(block_.data(), 1, bytes, file_) != bytes) {
      error_ = "cannot write: " + systemMessage(errno);
      discard();
      return failure(error_);
    }
    for (const float*& channel : at) channel += count;
    done += count;
  }
  // Counted only after every block is on disk; a failure part-way leaves the writer in error
  // anyway.
  frames_ += frames;
  return {};
}

WavWriteResult WavFileWriter::finish() {
  if (!error_.empty()) return failure(error_);
  if (file_ == nullptr) return failure("the file is not open");
  const std::vector<std::uint8_t> head =
      header(channels_, sampleRate_, format_, blockAlign_, frames_);
  // The header's size does not depend on the frame count, so rewriting it at offset 0 cannot
  // overwrite sample data.
  bool written = std::fseek(file_, 0, SEEK_SET) == 0 &&
                 std::fwrite(head.data(), 1, head.size(), file_) == head.size();
  // errno is captured here because the fclose below may change it.
  int writeError = written ? 0 : errno;
  std::FILE* file = file_;
  // Cleared before fclose so that discard never closes the same stream twice.
  file_ = nullptr;
  // fclose flushes buffered data and can fail on its own, but the first error is kept if an
  // earlier step already failed.
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (!written) {
    error_ = "cannot write: " + systemMessage(writeError);
    discard();
    return failure(error_);
  }
  std::error_code ec;
  // If the rename fails, discard deletes the temporary, and an earlier file at the target stays as
  // it was.
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) {
    error_ = "cannot replace the file: " + ec.message();
    discard();
    return failure(error_);
  }
  // Cleared so that the destructor's discard keeps the renamed file.
  temporary_.clear();
  return {};
}

WavEncodeResult encodeWav(const WavAudio& audio, WavSampleFormat format) {
  WavEncodeResult result;
  try {
    std::uint16_t blockAlign = 0;
    result.error = checkAudio(audio, format, blockAlign);
    if (!result.ok()) {
      return result;
    }
    const std::size_t frames = audio.frameCount();
    result.bytes = header(audio.channels.size(), audio.sampleRate, format, blockAlign, frames);
    const std::size_t headerSize = result.bytes.size();
    result.bytes.resize(headerSize + frames * blockAlign);
    const std::vector<const float*> channels = channelPointers(audio, 0);
    encodeFrames(channels.data(), channels.size(), format, frames,
                 result.bytes.data() + headerSize);
  } catch (const std::exception& e) {
    result.bytes.clear();
    result.error = e.what();
  }
  return result;
}

WavWriteResult writeWavFile(const std::filesystem::path& path, const WavAudio& audio,
                            WavSampleFormat format) {
  try {
    std::uint16_t blockAlign = 0;
    // This checks that all channels have equal lengths and that the whole length fits, before any
    // temporary file is created.
    if (std::string error = checkAudio(audio, format, blockAlign); !error.empty()) {
      return failure(std::move(error));
    }
    WavFileWriter writer;
    if (WavWriteResult opened = writer.open(path, audio.channels.size(), audio.sampleRate, format);
        !opened.ok()) {
      return opened;
    }
    const std::vector<const float*> channels = channelPointers(audio, 0);
    if (WavWriteResult written = writer.write(channels.data(), audio.frameCount()); !written.ok()) {
      return written;
    }
    // On success the writer's destructor finds nothing to remove, and on failure it removes the
    // temporary.
    return writer.finish();
  } catch (const std::exception& e) {
    return failure(e.what());
  }
}

}  // namespace wavio
