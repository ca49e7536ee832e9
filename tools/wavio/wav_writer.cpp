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

constexpr std::size_t kFramesPerBlock = 4096;

struct Layout {
  std::uint16_t bytesPerSample = 0;
  std::uint16_t blockAlign = 0;
  std::uint32_t dataBytes = 0;
};

// Checks that the audio can be stored and works out the sizes; returns an
// error text or empty.
std::string planLayout(const WavAudio& audio, WavSampleFormat format, Layout& layout) {
  if (audio.channels.empty()) {
    return "nothing to write: no channels";
  }
  const std::size_t frames = audio.frameCount();
  for (const auto& channel : audio.channels) {
    if (channel.size() != frames) {
      return "the channels differ in length";
    }
  }
  if (audio.sampleRate == 0 || audio.sampleRate > kMaxSampleRate) {
    return "sample rate " + std::to_string(audio.sampleRate) + " Hz is out of range (1 to " +
           std::to_string(kMaxSampleRate) + ")";
  }
  layout.bytesPerSample = format == WavSampleFormat::Float32 ? 4 : 2;
  const std::uint64_t blockAlign =
      static_cast<std::uint64_t>(audio.channels.size()) * layout.bytesPerSample;
  if (blockAlign > std::numeric_limits<std::uint16_t>::max()) {
    return "too many channels for a WAV file: " + std::to_string(audio.channels.size());
  }
  layout.blockAlign = static_cast<std::uint16_t>(blockAlign);
  const std::uint64_t byteRate = static_cast<std::uint64_t>(audio.sampleRate) * blockAlign;
  if (byteRate > std::numeric_limits<std::uint32_t>::max()) {
    return "too many channels at this sample rate for a WAV file";
  }
  // Room for the headers (at most 58 bytes) inside the 32-bit RIFF size.
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(frames) * blockAlign;
  if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 64) {
    return "too long for a WAV file: " + std::to_string(frames) + " frames";
  }
  layout.dataBytes = static_cast<std::uint32_t>(dataBytes);
  return {};
}

std::vector<std::uint8_t> header(const WavAudio& audio, WavSampleFormat format,
                                 const Layout& layout) {
  const bool isFloat = format == WavSampleFormat::Float32;
  const auto channels = static_cast<std::uint16_t>(audio.channels.size());
  // Non-PCM data carries an 18-byte format record and a 'fact' chunk.
  const std::uint32_t formatSize = isFloat ? 18 : 16;
  const std::uint32_t factSize = isFloat ? 12 : 0;
  std::vector<std::uint8_t> out;
  appendId(out, "RIFF");
  appendU32(out, 4 + 8 + formatSize + factSize + 8 + layout.dataBytes);
  appendId(out, "WAVE");
  appendId(out, "fmt ");
  appendU32(out, formatSize);
  appendU16(out, isFloat ? kFormatIeeeFloat : kFormatPcm);
  appendU16(out, channels);
  appendU32(out, audio.sampleRate);
  appendU32(out, audio.sampleRate * layout.blockAlign);
  appendU16(out, layout.blockAlign);
  appendU16(out, static_cast<std::uint16_t>(layout.bytesPerSample * 8));
  if (isFloat) {
    appendU16(out, 0);  // no extension
    appendId(out, "fact");
    appendU32(out, 4);
    appendU32(out, static_cast<std::uint32_t>(audio.frameCount()));
  }
  appendId(out, "data");
  appendU32(out, layout.dataBytes);
  return out;
}

std::int16_t toPcm16(float value) noexcept {
  if (std::isnan(value)) {
    return 0;
  }
  const double scaled = std::round(static_cast<double>(value) * 32768.0);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// Interleaves `count` frames from `first` into `out` (count × block align bytes).
void encodeFrames(const WavAudio& audio, WavSampleFormat format, std::size_t first,
                  std::size_t count, std::uint8_t* out) {
  const std::size_t channels = audio.channels.size();
  for (std::size_t f = first; f < first + count; ++f) {
    for (std::size_t c = 0; c < channels; ++c) {
      const float value = audio.channels[c][f];
      if (format == WavSampleFormat::Float32) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
          *out++ = static_cast<std::uint8_t>(bits >> shift);
        }
      } else {
        const auto bits = static_cast<std::uint16_t>(toPcm16(value));
        *out++ = static_cast<std::uint8_t>(bits);
        *out++ = static_cast<std::uint8_t>(bits >> 8);
      }
    }
  }
}

std::string systemMessage(int error) {
  return error != 0 ? std::generic_category().message(error) : std::string("unknown error");
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
#if defined(_WIN32)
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
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x.partial", entropy(), entropy());
    temporary = target;
    temporary += suffix;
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

WavWriteResult writeFile(const std::filesystem::path& path, const WavAudio& audio,
                         WavSampleFormat format) {
  WavWriteResult result;
  Layout layout;
  result.error = planLayout(audio, format, layout);
  if (!result.ok()) {
    return result;
  }
  std::filesystem::path temporary;
  std::FILE* file = createTemporaryBeside(path, temporary, result.error);
  if (file == nullptr) {
    return result;
  }
  const std::vector<std::uint8_t> head = header(audio, format, layout);
  bool written = std::fwrite(head.data(), 1, head.size(), file) == head.size();
  std::vector<std::uint8_t> block(kFramesPerBlock * layout.blockAlign);
  const std::size_t frames = audio.frameCount();
  for (std::size_t done = 0; written && done < frames;) {
    const std::size_t count = std::min(kFramesPerBlock, frames - done);
    encodeFrames(audio, format, done, count, block.data());
    const std::size_t bytes = count * layout.blockAlign;
    written = std::fwrite(block.data(), 1, bytes, file) == bytes;
    done += count;
  }
  int writeError = written ? 0 : errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeError = errno;
  }
  std::error_code ec;
  if (!written) {
    std::filesystem::remove(temporary, ec);
    result.error = "cannot write: " + systemMessage(writeError);
    return result;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    result.error = "cannot replace the file: " + ec.message();
  }
  return result;
}

}  // namespace

WavEncodeResult encodeWav(const WavAudio& audio, WavSampleFormat format) {
  WavEncodeResult result;
  try {
    Layout layout;
    result.error = planLayout(audio, format, layout);
    if (!result.ok()) {
      return result;
    }
    result.bytes = header(audio, format, layout);
    const std::size_t headerSize = result.bytes.size();
    result.bytes.resize(headerSize + layout.dataBytes);
    encodeFrames(audio, format, 0, audio.frameCount(), result.bytes.data() + headerSize);
  } catch (const std::exception& e) {
    result.bytes.clear();
    result.error = e.what();
  }
  return result;
}

WavWriteResult writeWavFile(const std::filesystem::path& path, const WavAudio& audio,
                            WavSampleFormat format) {
  try {
    return writeFile(path, audio, format);
  } catch (const std::exception& e) {
    WavWriteResult result;
    result.error = e.what();
    return result;
  }
}

}  // namespace wavio
