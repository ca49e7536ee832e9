/*
 * Runs a render as a chain of stages: plan the files and events, load and check the plug-in, open
 * the WAV output, start the plug-in, run the block loop, then finish the file and report. Each
 * stage returns an exit code, and the first one other than kExitOk ends the render with that code.
 * The host is built from the plan's sample rate and starting tempo, so it must follow planning.
 * The output is opened and its size checked before the plug-in is switched on.
 */
#include "tools/vemo-host/render_command.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "tools/vemo-host/block_loop.h"
#include "tools/vemo-host/output_file.h"
#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/render_instrument.h"
#include "tools/vemo-host/render_plan.h"
#include "tools/vemo-host/render_progress.h"
#include "tools/vemo-host/render_source.h"
#include "tools/vemo-host/tool_host.h"

namespace vemo::host {

int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err) {
  // Plan: the files read, the length and the events worked out.
  RenderPlan plan;
  // A planning refusal returns before any plug-in is loaded.
  if (const int refused = planRender(options, plan, err); refused != kExitOk) return refused;

  // Load: the instrument loaded and checked.
  ToolHost host(plan.sampleRate, options.blockSize, plan.startTempo());
  std::unique_ptr<vst::HostedPlugin> plugin;
  if (const int refused = loadInstrument(options, plan, host, plugin, err); refused != kExitOk) {
    return refused;
  }
  const auto outputs = static_cast<std::size_t>(plugin->numOutputs());
  // Without allOutputs, at most two channels are written: a plug-in with 8 outputs gives 2, and a
  // mono one gives 1.
  const std::size_t channels = options.allOutputs ? outputs : std::min<std::size_t>(outputs, 2);
  OutputFile output;
  if (const int refused =
          output.open(options.outputPath, channels, plan.sampleRate, options.format, err);
      refused != kExitOk) {
    return refused;
  }
  // This check comes after opening, because maxFrames depends on the channel count and format the
  // file was opened with.
  if (plan.totalFrames > output.maxFrames()) {
    err << "vemo-host: " << channels << " channels of " << plan.seconds
        << " s do not fit in one WAV file; render fewer seconds or outputs\n";
    return kExitUsage;
  }
  // Started only once the output is known to hold the whole length.
  if (const int refused = startInstrument(options, plan, *plugin, err); refused != kExitOk) {
    return refused;
  }

  // Loop: block by block into the file.
  const auto block = static_cast<std::size_t>(options.blockSize);
  // The source and the loop share the host, whose tempo the source updates each block.
  RenderSource source(plan, host, block);
  RenderProgress progress(err, options.showProgress, plan.totalFrames, plan.sampleRate);
  const BlockLoopResult loop =
      runBlocks(*plugin, host, plan.totalFrames, block, source, output, &progress);
  // The plug-in is released once the loop ends, before the file is finalized.
  plugin.reset();

  // Write and report.
  if (const int refused = output.finish(err); refused != kExitOk) return refused;
  // programTempo is set only when no tempo was given, no MIDI file was played and the program
  // carried a tempo.
  if (plan.programTempo > 0.0) {
    out << "played the program at its own tempo, " << plan.programTempo << " BPM\n";
  }
  // The rendered length is totalFrames divided by the rate: 88200 frames at 44100 Hz gives 2 s.
  reportRealTime(out, "rendered", static_cast<double>(plan.totalFrames) / plan.sampleRate,
                 " (" + std::to_string(plan.events.size()) + " MIDI events)",
                 std::chrono::duration<double>(loop.busy).count());
  return kExitOk;
}

}  // namespace vemo::host
