#include "tools/vemo-host/render_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/os/utf8_path.h"
#include "tools/vemo-host/drum_program_tempo.h"
#include "tools/vemo-host/plugin_loading.h"

namespace vemo::host {
namespace {

// The transport's tempo when neither the options nor a file nor a program
// give one.
constexpr double kDefaultTempo = 120.0;
// Ticks per quarter note of the transport's tempo map when there is no file.
constexpr std::uint16_t kNoFileTicksPerQuarter = 960;

// The events of the file on the sample grid, those before `frames` only.
std::vector<ScheduledEvent> schedule(const midifile::MidiFile& file, const midifile::TempoMap& map,
                                     double sampleRate, std::uint64_t frames) {
  std::vector<ScheduledEvent> events;
  events.reserve(file.events.size());
  for (const midifile::MidiEvent& event : file.events) {
    // Events are in time order; those from the end on are never sent.
    const double position = map.secondsAt(event.tick) * sampleRate;
    if (!(position < static_cast<double>(frames))) break;
    const auto frame = static_cast<std::uint64_t>(std::llround(position));
    if (frame >= frames) break;
    events.push_back({frame, event.bytes});
  }
  return events;
}

}  // namespace

int planRender(const RenderOptions& options, RenderPlan& plan, std::ostream& err) {
  plan.playsMidi = !options.midiPath.empty();
  if (plan.playsMidi) {
    midifile::MidiReadResult read = midifile::readMidiFile(os::pathFromUtf8(options.midiPath));
    if (!read.ok()) {
      err << "vemo-host: cannot read \"" << options.midiPath << "\": " << read.error << "\n";
      return kExitFileError;
    }
    plan.midi = std::move(read.file);
  }
  plan.hasProgram = !options.programPath.empty();
  if (plan.hasProgram) {
    ProgramFileRead read = readProgramFile(options.programPath);
    if (!read.ok()) {
      err << "vemo-host: the program file \"" << options.programPath << "\" " << read.error << "\n";
      return kExitFileError;
    }
    plan.program = std::move(read.file);
  }

  // The file's own tempo map, unless a tempo is given; the transport follows
  // the same map, so its musical position matches the file's. Without a
  // file, a drum machine program plays at its own tempo.
  plan.followsFileTempo = plan.playsMidi && !options.tempo;
  if (!options.tempo && !plan.playsMidi && plan.hasProgram) {
    plan.programTempo = drumProgramTempo(plan.program).value_or(0.0);
  }
  plan.fixedTempo =
      options.tempo.value_or(plan.programTempo > 0.0 ? plan.programTempo : kDefaultTempo);
  const std::uint16_t ticksPerQuarter =
      plan.playsMidi ? plan.midi.ticksPerQuarter : kNoFileTicksPerQuarter;
  plan.tempoMap = plan.followsFileTempo
                      ? plan.midi.tempoMap()
                      : midifile::TempoMap::constant(ticksPerQuarter, plan.fixedTempo);

  plan.sampleRate = options.sampleRate;
  double seconds = kRenderTailSeconds;
  if (options.seconds) {
    seconds = *options.seconds;
  } else if (options.bars) {
    const std::uint64_t barTicks = std::uint64_t{4} * ticksPerQuarter;
    seconds = plan.tempoMap.secondsAt(static_cast<std::uint64_t>(*options.bars) * barTicks);
    if (seconds > kMaxRenderSeconds) {
      char text[200];
      std::snprintf(text, sizeof(text),
                    "vemo-host: %d bars last %.1f s, more than render makes (%.0f s)\n",
                    *options.bars, seconds, kMaxRenderSeconds);
      err << text;
      return kExitUsage;
    }
  } else if (plan.playsMidi) {
    seconds += plan.tempoMap.secondsAt(plan.midi.endTick);
  }
  if (seconds > kMaxRenderSeconds) {
    char text[200];
    std::snprintf(text, sizeof(text),
                  "vemo-host: the MIDI file lasts %.1f s, more than render makes (%.0f s); "
                  "choose a length with --seconds\n",
                  seconds - kRenderTailSeconds, kMaxRenderSeconds);
    err << text;
    return kExitUsage;
  }
  plan.seconds = seconds;
  plan.totalFrames = std::max<std::uint64_t>(
      1, static_cast<std::uint64_t>(std::llround(seconds * plan.sampleRate)));
  plan.events = schedule(plan.midi, plan.tempoMap, plan.sampleRate, plan.totalFrames);
  return kExitOk;
}

}  // namespace vemo::host
