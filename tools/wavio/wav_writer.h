// Writing float channels as a WAV file: 32-bit IEEE float, or 16-bit PCM
// rounded to the nearest step and clipped to full scale. A file is written
// whole from memory (writeWavFile) or block by block as the audio is made
// (WavFileWriter), so a long render never holds its output in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/wavio/wav_audio.h"

namespace wavio {

enum class WavSampleFormat {
  Float32,  // format tag 3 with a 'fact' chunk; values written as they are
  Pcm16,    // round(x * 32768), clipped to -32768..32767 (so +1.0 is 32767); NaN is 0
};

struct WavEncodeResult {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success

  bool ok() const noexcept { return error.empty(); }
};

struct WavWriteResult {
  std::string error;  // empty on success; names no path but temporary ones

  bool ok() const noexcept { return error.empty(); }
};

// The whole file in memory.
WavEncodeResult encodeWav(const WavAudio& audio, WavSampleFormat format);

// Writes the file in blocks to a new file beside `path`, then renames it over
// `path`: a failed write (unwritable folder, full disk) reports an error and
// leaves any earlier file at `path` as it was.
WavWriteResult writeWavFile(const std::filesystem::path& path, const WavAudio& audio,
                            WavSampleFormat format);

// A WAV file written as its audio comes: frames are appended block by block to
// a new file beside the target, and finish() fills in the sizes and renames it
// over the target. Until finish() succeeds the target is untouched; a writer
// destroyed before (an error, an interrupted render) removes its temporary.
class WavFileWriter {
 public:
  WavFileWriter() = default;
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // Checks the layout (channels, rate) and creates the temporary file.
  WavWriteResult open(const std::filesystem::path& path, std::size_t channels,
                      std::uint32_t sampleRate, WavSampleFormat format);
  // Appends `frames` frames, one pointer per channel. Fails (and keeps failing)
  // when the disk refuses or the file would outgrow what a WAV file can hold.
  WavWriteResult write(const float* const* channels, std::size_t frames);
  // Writes the sizes, closes the file and renames it over the target.
  WavWriteResult finish();

  std::uint64_t framesWritten() const noexcept { return frames_; }
  // The most frames a file of this layout can hold (the 32-bit RIFF sizes).
  std::uint64_t maxFrames() const noexcept;

 private:
  void discard() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
  std::size_t channels_ = 0;
  WavSampleFormat format_ = WavSampleFormat::Float32;
  std::uint32_t sampleRate_ = 0;
  std::uint16_t blockAlign_ = 0;
  std::uint64_t frames_ = 0;
  std::string error_;  // the first failure; every later call reports it
  std::vector<std::uint8_t> block_;
};

}  // namespace wavio
