// What a command writes and tells at its end: the WAV file, written block by
// block as the audio comes (an hour-long render never sits in memory), and the
// real-time-factor line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "tools/wavio/wav_writer.h"

namespace vemo::host {

enum class OutputFormat { Float32, Pcm16 };

class OutputFile {
 public:
  // Starts the file (beside `path`; `path` itself is replaced only by
  // finish()). On failure says why on err and returns the exit code.
  int open(const std::string& path, std::size_t channels, double sampleRate, OutputFormat format,
           std::ostream& err);
  // Appends frames from the first channels() of `outputs`; false on failure
  // (finish() then says why).
  bool write(const float* const* outputs, std::size_t frames);
  // Completes the file; on failure says why on err and returns the exit code.
  int finish(std::ostream& err);

  std::size_t channels() const noexcept { return channels_; }
  std::uint64_t maxFrames() const noexcept { return writer_.maxFrames(); }

 private:
  int refuse(const std::string& error, std::ostream& err) const;

  wavio::WavFileWriter writer_;
  std::string path_;
  std::size_t channels_ = 0;
  std::string error_;
};

// "<verb> 1.500 s of audio<detail> in 0.010 s inside the plug-in: real-time
// factor 150.0".
void reportRealTime(std::ostream& out, std::string_view verb, double audioSeconds,
                    std::string_view detail, double cpuSeconds);

}  // namespace vemo::host
