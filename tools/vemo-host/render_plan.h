// vemo-host render, first stage: what to play. Reads the MIDI and program
// files and works out the transport's tempo map, the length and the events on
// the output's sample grid, before any plug-in is loaded.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "tools/midifile/midi_file.h"
#include "tools/vemo-host/program_file.h"
#include "tools/vemo-host/render_command.h"

namespace vemo::host {

// A MIDI message placed on the output's sample grid.
struct ScheduledEvent {
  std::uint64_t frame;
  std::array<std::uint8_t, 3> bytes;
};

struct RenderPlan {
  bool playsMidi = false;
  midifile::MidiFile midi;
  bool hasProgram = false;
  ProgramFile program;
  // The transport follows the file's tempo map (no tempo given), else runs at
  // fixedTempo; programTempo is a drum machine program's own tempo (0: none
  // was used).
  bool followsFileTempo = false;
  double fixedTempo = 120.0;
  double programTempo = 0.0;
  midifile::TempoMap tempoMap = midifile::TempoMap::constant(960, 120.0);
  double sampleRate = 44100.0;
  double seconds = 0.0;
  std::uint64_t totalFrames = 0;
  std::vector<ScheduledEvent> events;  // in time order, all before totalFrames

  // The tempo the transport starts at.
  double startTempo() const { return followsFileTempo ? tempoMap.bpmAt(0.0) : fixedTempo; }
};

// Fills `plan` from the options; on a refusal says why on err and returns its
// exit code (kExitOk otherwise).
int planRender(const RenderOptions& options, RenderPlan& plan, std::ostream& err);

}  // namespace vemo::host
