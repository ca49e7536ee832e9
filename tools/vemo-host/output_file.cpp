/*
 * Writes the WAV output through wavio's WavFileWriter and prints the run's closing real-time line.
 * write() only keeps a failure in error_ and returns false, and finish() then reports that error
 * instead of completing the file. open and finish report their own failures through refuse, which
 * names the path and returns kExitFileError.
 */
#include "tools/vemo-host/output_file.h"

#include <cstdio>
#include <ostream>

#include "platform/os/utf8_path.h"
#include "tools/vemo-host/plugin_loading.h"

namespace vemo::host {

int OutputFile::refuse(const std::string& error, std::ostream& err) const {
  err << "vemo-host: cannot write \"" << path_ << "\": " << error << "\n";
  return kExitFileError;
}

int OutputFile::open(const std::string& path, std::size_t channels, double sampleRate,
                     OutputFormat format, std::ostream& err) {
  path_ = path;
  channels_ = channels;
  // The sample rate is truncated to an integer for the header, so 44100.0 stays 44100 while
  // 44099.9 becomes 44099.
  const wavio::WavWriteResult opened =
      writer_.open(os::pathFromUtf8(path), channels, static_cast<std::uint32_t>(sampleRate),
                   format == OutputFormat::Pcm16 ? wavio::WavSampleFormat::Pcm16
                                                 : wavio::WavSampleFormat::Float32);
  return opened.ok() ? kExitOk : refuse(opened.error, err);
}

bool OutputFile::write(const float* const* outputs, std::size_t frames) {
  const wavio::WavWriteResult written = writer_.write(outputs, frames);
  if (!written.ok()) error_ = written.error;
  return written.ok();
}

int OutputFile::finish(std::ostream& err) {
  // An earlier write error wins: the file is then not finished, and that error is the one
  // reported.
  if (!error_.empty()) return refuse(error_, err);
  const wavio::WavWriteResult finished = writer_.finish();
  return finished.ok() ? kExitOk : refuse(finished.error, err);
}

void reportRealTime(std::ostream& out, std::string_view verb, double audioSeconds,
                    std::string_view detail, double cpuSeconds) {
  char line[200];
  // The %.*s fields print the string_views by length, as they need not end in a null; a CPU time
  // of zero prints factor 0.0 instead of dividing by zero.
  std::snprintf(line, sizeof(line),
                "%.*s %.3f s of audio%.*s in %.3f s inside the plug-in: real-time factor %.1f\n",
                static_cast<int>(verb.size()), verb.data(), audioSeconds,
                static_cast<int>(detail.size()), detail.data(), cpuSeconds,
                cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0);
  out << line;
}

}  // namespace vemo::host
