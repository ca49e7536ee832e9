#include "tools/vemo-host/render_command.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <vector>

#include "tools/midifile/midi_file.h"
#include "tools/vemo-host/drum_program_tempo.h"
#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/program_file.h"
#include "tools/vemo-host/render_progress.h"
#include "tools/vemo-host/tool_host.h"
#include "tools/wavio/wav_writer.h"

namespace vemo::host {
namespace {

using vst::VstEvent;
using vst::VstEvents;
using vst::VstMidiEvent;

// Outputs beyond this many are taken for a broken plug-in.
constexpr int32_t kMaxPins = 1024;
// The transport's tempo when neither the options nor a file nor a program
// give one.
constexpr double kDefaultTempo = 120.0;
// Ticks per quarter note of the transport's tempo map when there is no file.
constexpr std::uint16_t kNoFileTicksPerQuarter = 960;

// A MIDI message placed on the output's sample grid.
struct ScheduledEvent {
  std::uint64_t frame;
  std::array<std::uint8_t, 3> bytes;
};

// The VstEvents list handed to the plug-in before a block. All of its storage
// is made up front for a fixed number of events; filling it never allocates.
class BlockEventList {
 public:
  explicit BlockEventList(std::size_t capacity)
      : records_(capacity),
        storage_(std::make_unique<std::byte[]>(
            offsetof(VstEvents, events) + std::max<std::size_t>(capacity, 2) * sizeof(VstEvent*))),
        list_(new (storage_.get()) VstEvents{}),
        slots_(reinterpret_cast<VstEvent**>(storage_.get() + offsetof(VstEvents, events))) {
    for (std::size_t i = 0; i < capacity; ++i) {
      records_[i].type = vst::kVstMidiType;
      records_[i].byteSize = sizeof(VstMidiEvent);
      slots_[i] = reinterpret_cast<VstEvent*>(&records_[i]);
    }
  }

  void clear() noexcept { list_->numEvents = 0; }
  bool empty() const noexcept { return list_->numEvents == 0; }

  // The caller keeps within the capacity.
  void add(const std::array<std::uint8_t, 3>& bytes, int32_t deltaFrames) noexcept {
    VstMidiEvent& record = records_[static_cast<std::size_t>(list_->numEvents++)];
    record.deltaFrames = deltaFrames;
    for (std::size_t i = 0; i < bytes.size(); ++i) record.midiData[i] = static_cast<char>(bytes[i]);
  }

  VstEvents* list() noexcept { return list_; }

 private:
  std::vector<VstMidiEvent> records_;
  std::unique_ptr<std::byte[]> storage_;  // the list header and its pointers
  VstEvents* list_;
  VstEvent** slots_;
};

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

// The most events any one block will carry.
std::size_t largestBlockLoad(const std::vector<ScheduledEvent>& events, std::uint64_t blockSize) {
  std::size_t largest = 0;
  std::size_t count = 0;
  std::uint64_t block = 0;
  for (const ScheduledEvent& event : events) {
    const std::uint64_t eventBlock = event.frame / blockSize;
    count = eventBlock == block ? count + 1 : 1;
    block = eventBlock;
    largest = std::max(largest, count);
  }
  return largest;
}

bool refusesMidi(const vst::HostedPlugin& plugin) {
  return plugin.canDo("receiveVstEvents") < 0 && plugin.canDo("receiveVstMidiEvent") < 0;
}

// The vendor string of the suite's plug-ins.
constexpr const char* kOwnVendor = "VEMO";

// Hands the program's chunk to the plug-in as a host restoring a project
// does. False (with the reason on err) when the plug-in keeps no chunks, or
// is one of ours and refuses the chunk.
bool restoreProgram(const vst::HostedPlugin& plugin, const ProgramFile& program,
                    const std::string& path, std::ostream& err) {
  if (!plugin.hasFlag(vst::effFlagsProgramChunks)) {
    err << "vemo-host: the plug-in does not keep its programs as chunks, so it cannot take the "
           "program file \""
        << path << "\"\n";
    return false;
  }
  if (program.pluginId != plugin.uniqueId()) {
    err << "vemo-host: note: the program file \"" << path << "\" was saved by plug-in '"
        << uniqueIdText(program.pluginId) << "', this one is '" << uniqueIdText(plugin.uniqueId())
        << "'; handing it over anyway\n";
  }
  if (plugin.setChunk(program.chunk(), true)) return true;
  // Our own plug-ins answer 0 only when they refuse the chunk (and then
  // keep their state): rendering on would make a file of the wrong sound.
  // Many other plug-ins answer 0 whatever they did, so for them it is only
  // worth a note.
  if (plugin.vendorString() == kOwnVendor) {
    err << "vemo-host: the plug-in refused the program \"" << path
        << "\": it did not take the program's chunk, so nothing was rendered\n";
    return false;
  }
  err << "vemo-host: note: the plug-in did not confirm that it took the program \"" << path
      << "\"\n";
  return true;
}

}  // namespace

int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err) {
  const bool playsMidi = !options.midiPath.empty();
  midifile::MidiFile midi;
  if (playsMidi) {
    midifile::MidiReadResult read = midifile::readMidiFile(options.midiPath);
    if (!read.ok()) {
      err << "vemo-host: cannot read \"" << options.midiPath << "\": " << read.error << "\n";
      return kExitFileError;
    }
    midi = std::move(read.file);
  }
  ProgramFile program;
  if (!options.programPath.empty()) {
    ProgramFileRead read = readProgramFile(options.programPath);
    if (!read.ok()) {
      err << "vemo-host: the program file \"" << options.programPath << "\" " << read.error << "\n";
      return kExitFileError;
    }
    program = std::move(read.file);
  }

  // The file's own tempo map, unless a tempo is given; the transport follows
  // the same map, so its musical position matches the file's. Without a
  // file, a drum machine program plays at its own tempo.
  const bool followsFileTempo = playsMidi && !options.tempo;
  double programTempo = 0.0;  // 0: none
  if (!options.tempo && !playsMidi && !options.programPath.empty()) {
    programTempo = drumProgramTempo(program).value_or(0.0);
  }
  const double fixedTempo =
      options.tempo.value_or(programTempo > 0.0 ? programTempo : kDefaultTempo);
  const std::uint16_t ticksPerQuarter = playsMidi ? midi.ticksPerQuarter : kNoFileTicksPerQuarter;
  const midifile::TempoMap tempoMap =
      followsFileTempo ? midi.tempoMap()
                       : midifile::TempoMap::constant(ticksPerQuarter, fixedTempo);

  const double sampleRate = options.sampleRate;
  double seconds = kRenderTailSeconds;
  if (options.seconds) {
    seconds = *options.seconds;
  } else if (options.bars) {
    const std::uint64_t barTicks = std::uint64_t{4} * ticksPerQuarter;
    seconds = tempoMap.secondsAt(static_cast<std::uint64_t>(*options.bars) * barTicks);
    if (seconds > kMaxRenderSeconds) {
      char text[200];
      std::snprintf(text, sizeof(text),
                    "vemo-host: %d bars last %.1f s, more than render makes (%.0f s)\n",
                    *options.bars, seconds, kMaxRenderSeconds);
      err << text;
      return kExitUsage;
    }
  } else if (playsMidi) {
    seconds += tempoMap.secondsAt(midi.endTick);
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
  const auto totalFrames =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(seconds * sampleRate)));
  const std::vector<ScheduledEvent> events = schedule(midi, tempoMap, sampleRate, totalFrames);
  const auto block = static_cast<std::uint64_t>(options.blockSize);

  ToolHost host(sampleRate, options.blockSize, followsFileTempo ? tempoMap.bpmAt(0.0) : fixedTempo);
  std::unique_ptr<vst::HostedPlugin> plugin = loadPlugin(options.pluginPath, host, err);
  if (!plugin) return kExitPluginError;
  if (plugin->numOutputs() < 1) {
    err << "vemo-host: the plug-in has no outputs\n";
    return kExitPluginError;
  }
  if (plugin->numOutputs() > kMaxPins || plugin->numInputs() > kMaxPins) {
    err << "vemo-host: the plug-in declares " << plugin->numInputs() << " inputs and "
        << plugin->numOutputs() << " outputs, more than vemo-host takes (" << kMaxPins << ")\n";
    return kExitPluginError;
  }
  const std::size_t channels =
      options.allOutputs ? static_cast<std::size_t>(plugin->numOutputs())
                         : std::min<std::size_t>(static_cast<std::size_t>(plugin->numOutputs()), 2);
  const std::uint64_t bytesPerSample = options.format == OutputFormat::Pcm16 ? 2 : 4;
  if (totalFrames * channels * bytesPerSample > std::numeric_limits<std::uint32_t>::max() - 64) {
    err << "vemo-host: " << channels << " channels of " << seconds
        << " s do not fit in one WAV file; render fewer seconds or outputs\n";
    return kExitUsage;
  }
  if (playsMidi && refusesMidi(*plugin)) {
    err << "vemo-host: note: the plug-in says it does not take MIDI events; sending them anyway\n";
  }

  plugin->setSampleRate(static_cast<float>(sampleRate));
  plugin->setBlockSize(options.blockSize);
  if (!options.programPath.empty() && !restoreProgram(*plugin, program, options.programPath, err)) {
    return plugin->hasFlag(vst::effFlagsProgramChunks) ? kExitFileError : kExitPluginError;
  }
  if (!fillDrumSlots(*plugin, options.slots, options.slotParameters, options.synthTracks, err))
    return kExitPluginError;
  plugin->resume();
  plugin->startProcess();

  // Everything the block loop touches is made here.
  BlockEventList blockEvents(largestBlockLoad(events, block));
  std::vector<std::vector<float>> inputBuffers(
      static_cast<std::size_t>(std::max(plugin->numInputs(), 0)), std::vector<float>(block, 0.0f));
  std::vector<std::vector<float>> outputBuffers(static_cast<std::size_t>(plugin->numOutputs()),
                                                std::vector<float>(block));
  std::vector<float*> inputs, outputs;
  for (auto& buffer : inputBuffers) inputs.push_back(buffer.data());
  for (auto& buffer : outputBuffers) outputs.push_back(buffer.data());
  wavio::WavAudio result;
  result.sampleRate = static_cast<std::uint32_t>(options.sampleRate);
  result.channels.assign(channels, {});
  for (auto& channel : result.channels) channel.reserve(totalFrames);

  std::chrono::steady_clock::duration busy{};
  RenderProgress progress(err, options.showProgress, totalFrames, sampleRate);
  std::size_t nextEvent = 0;
  for (std::uint64_t start = 0; start < totalFrames; start += block) {
    const std::uint64_t frames = std::min(block, totalFrames - start);
    if (followsFileTempo) {
      const double time = static_cast<double>(start) / sampleRate;
      host.setTempo(tempoMap.bpmAt(time), tempoMap.quartersAt(time));
    }
    blockEvents.clear();
    for (; nextEvent < events.size() && events[nextEvent].frame < start + frames; ++nextEvent) {
      blockEvents.add(events[nextEvent].bytes,
                      static_cast<int32_t>(events[nextEvent].frame - start));
    }
    const auto before = std::chrono::steady_clock::now();
    if (!blockEvents.empty()) plugin->processEvents(blockEvents.list());
    plugin->processReplacing(inputs.data(), outputs.data(), static_cast<int32_t>(frames));
    busy += std::chrono::steady_clock::now() - before;
    host.advance(static_cast<int32_t>(frames));
    for (std::size_t c = 0; c < channels; ++c) {
      result.channels[c].insert(result.channels[c].end(), outputBuffers[c].begin(),
                                outputBuffers[c].begin() + static_cast<std::ptrdiff_t>(frames));
    }
    progress.update(start + frames);
  }
  progress.finish();
  plugin.reset();

  const wavio::WavWriteResult written =
      wavio::writeWavFile(options.outputPath, result,
                          options.format == OutputFormat::Pcm16 ? wavio::WavSampleFormat::Pcm16
                                                                : wavio::WavSampleFormat::Float32);
  if (!written.ok()) {
    err << "vemo-host: cannot write \"" << options.outputPath << "\": " << written.error << "\n";
    return kExitFileError;
  }

  if (programTempo > 0.0)
    out << "played the program at its own tempo, " << programTempo << " BPM\n";
  const double audioSeconds = static_cast<double>(totalFrames) / sampleRate;
  const double cpuSeconds = std::chrono::duration<double>(busy).count();
  char line[200];
  std::snprintf(line, sizeof(line),
                "rendered %.3f s of audio (%zu MIDI events) in %.3f s inside the plug-in: "
                "real-time factor %.1f\n",
                audioSeconds, events.size(), cpuSeconds,
                cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0);
  out << line;
  return kExitOk;
}

}  // namespace vemo::host
