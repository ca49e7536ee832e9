#include "tools/vemo-host/process_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/tool_host.h"
#include "tools/wavio/wav_reader.h"
#include "tools/wavio/wav_writer.h"

namespace vemo::host {

int runProcess(const ProcessOptions& options, std::ostream& out, std::ostream& err) {
  wavio::WavReadResult input = wavio::readWavFile(options.inputPath);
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

  plugin->setSampleRate(static_cast<float>(sampleRate));
  plugin->setBlockSize(options.blockSize);
  if (options.program) plugin->setProgram(*options.program);
  for (const auto& [index, value] : options.parameters) plugin->setParameter(index, value);
  plugin->resume();
  plugin->startProcess();

  const size_t block = static_cast<size_t>(options.blockSize);
  const size_t inputFrames = audio.frameCount();
  const size_t totalFrames =
      inputFrames +
      static_cast<size_t>(std::llround(std::max(0.0, options.tailSeconds) * sampleRate));
  const size_t wavChannels = audio.channels.size();

  // Every plug-in input is fed; a mono file feeds all of them.
  std::vector<std::vector<float>> inputBuffers(
      static_cast<size_t>(std::max(plugin->numInputs(), 0)), std::vector<float>(block));
  std::vector<std::vector<float>> outputBuffers(static_cast<size_t>(plugin->numOutputs()),
                                                std::vector<float>(block));
  std::vector<float*> inputs, outputs;
  for (auto& buffer : inputBuffers) inputs.push_back(buffer.data());
  for (auto& buffer : outputBuffers) outputs.push_back(buffer.data());

  wavio::WavAudio result;
  result.sampleRate = audio.sampleRate;
  result.channels.assign(std::min<size_t>(outputBuffers.size(), 2), {});
  for (auto& channel : result.channels) channel.reserve(totalFrames);

  std::chrono::steady_clock::duration busy{};
  for (size_t start = 0; start < totalFrames; start += block) {
    const size_t frames = std::min(block, totalFrames - start);
    for (size_t c = 0; c < inputBuffers.size(); ++c) {
      const std::vector<float>& source = audio.channels[c % wavChannels];
      for (size_t i = 0; i < frames; ++i) {
        inputBuffers[c][i] = start + i < inputFrames ? source[start + i] : 0.0f;
      }
    }
    const auto before = std::chrono::steady_clock::now();
    plugin->processReplacing(inputs.data(), outputs.data(), static_cast<int32_t>(frames));
    busy += std::chrono::steady_clock::now() - before;
    host.advance(static_cast<int32_t>(frames));
    for (size_t c = 0; c < result.channels.size(); ++c) {
      result.channels[c].insert(result.channels[c].end(), outputBuffers[c].begin(),
                                outputBuffers[c].begin() + static_cast<std::ptrdiff_t>(frames));
    }
  }
  plugin.reset();

  const wavio::WavWriteResult written =
      wavio::writeWavFile(options.outputPath, result,
                          options.format == OutputFormat::Pcm16 ? wavio::WavSampleFormat::Pcm16
                                                                : wavio::WavSampleFormat::Float32);
  if (!written.ok()) {
    err << "vemo-host: cannot write \"" << options.outputPath << "\": " << written.error << "\n";
    return kExitFileError;
  }

  const double audioSeconds = static_cast<double>(totalFrames) / sampleRate;
  const double cpuSeconds = std::chrono::duration<double>(busy).count();
  char line[160];
  std::snprintf(line, sizeof(line),
                "processed %.3f s of audio in %.3f s inside the plug-in: real-time factor %.1f\n",
                audioSeconds, cpuSeconds, cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0);
  out << line;
  return kExitOk;
}

}  // namespace vemo::host
