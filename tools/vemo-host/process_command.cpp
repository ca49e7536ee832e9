/*
 * Runs an effect plug-in over a WAV file: the input is read whole, its sample rate becomes the
 * host's and the plug-in's, and the output is written block by block. FileSource fills the plug-in
 * inputs for each block runBlocks asks for. The steps keep an order: read the file, load and check
 * the plug-in, open the output, then set rate, block size, program and parameters, and call resume
 * and startProcess before the first block. The output takes at most two channels, the plug-in's
 * first outputs.
 */
#include "tools/vemo-host/process_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

#include "platform/os/utf8_path.h"
#include "tools/vemo-host/block_loop.h"
#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/tool_host.h"
#include "tools/wavio/wav_reader.h"

namespace vemo::host {
namespace {

// Every plug-in input is fed from the file; a mono file feeds all of them, and
// after the file's end (the tail) they get silence.
class FileSource : public BlockSource {
 public:
  explicit FileSource(const wavio::WavAudio& audio) : audio_(audio) {}

  vst::VstEvents* prepare(std::uint64_t start, std::size_t frames,
                          std::span<float* const> inputs) override {
    const std::size_t fileFrames = audio_.frameCount();
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      // Input c takes file channel c modulo the file's channel count: a mono file feeds every
      // input, and a stereo file feeding four inputs gives L, R, L, R.
      const std::vector<float>& source = audio_.channels[c % audio_.channels.size()];
      for (std::size_t i = 0; i < frames; ++i) {
        // Frames past the file's end read as silence, which forms the tail.
        inputs[c][i] = start + i < fileFrames ? source[start + i] : 0.0f;
      }
    }
    // No events are sent; an effect run gets audio only.
    return nullptr;
  }

 private:
  const wavio::WavAudio& audio_;
};

}  // namespace

int runProcess(const ProcessOptions& options, std::ostream& out, std::ostream& err) {
  wavio::WavReadResult input = wavio::readWavFile(os::pathFromUtf8(options.inputPath));
  if (!input.ok()) {
    err << "vemo-host: cannot read \"" << options.inputPath << "\": " << input.error << "\n";
    return kExitFileError;
  }
  const wavio::WavAudio& audio = input.audio;
  const double sampleRate = audio.sampleRate;

  ToolHost host(sampleRate, options.blockSize, options.tempo);
  std::unique_ptr<vst::HostedPlugin> plugin = loadPlugin(options.pluginPath, host, err);
  if (!plugin) return kExitPluginError;

  if (plugin->numOutputs() < 1) {
    err << "vemo-host: the plug-in has no outputs\n";
    return kExitPluginError;
  }
  // Out-of-range program or parameter indices are usage errors (exit 2), found before any output
  // file is started.
  if (options.program && (*options.program < 0 || *options.program >= plugin->numPrograms())) {
    err << "vemo-host: program " << *options.program << " is outside 0.."
        << plugin->numPrograms() - 1 << "\n";
    return kExitUsage;
  }
  for (const auto& [index, value] : options.parameters) {
    if (index < 0 || index >= plugin->numParams()) {
      err << "vemo-host: parameter " << index << " is outside 0.." << plugin->numParams() - 1
          << "\n";
      return kExitUsage;
    }
  }
  OutputFile output;
  const std::size_t channels =
      std::min<std::size_t>(static_cast<std::size_t>(plugin->numOutputs()), 2);
  if (const int refused =
          output.open(options.outputPath, channels, sampleRate, options.format, err);
      refused != kExitOk) {
    return refused;
  }

  plugin->setSampleRate(static_cast<float>(sampleRate));
  plugin->setBlockSize(options.blockSize);
  // The program is chosen before the parameters are set, so a later program switch cannot
  // overwrite the given values.
  if (options.program) plugin->setProgram(*options.program);
  for (const auto& [index, value] : options.parameters) plugin->setParameter(index, value);
  plugin->resume();
  plugin->startProcess();

  // File length plus the rounded tail: 44100 frames at 44100 Hz with --tail 0.5 gives 44100 +
  // 22050 = 66150 frames.
  const std::uint64_t totalFrames =
      audio.frameCount() +
      static_cast<std::uint64_t>(std::llround(std::max(0.0, options.tailSeconds) * sampleRate));
  FileSource source(audio);
  const BlockLoopResult loop = runBlocks(
      *plugin, host, totalFrames, static_cast<std::size_t>(options.blockSize), source, output);
  plugin.reset();

  if (const int refused = output.finish(err); refused != kExitOk) return refused;
  // The audio seconds include the tail; the CPU time is the loop's busy time spent inside the
  // plug-in.
  reportRealTime(out, "processed", static_cast<double>(totalFrames) / sampleRate, "",
                 std::chrono::duration<double>(loop.busy).count());
  return kExitOk;
}

}  // namespace vemo::host
