#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include <vector>

#include "tools/vemo-host/drum_slots.h"
#include "tools/vemo-host/process_command.h"

namespace vemo::host {

struct RenderOptions {
  std::string pluginPath;
  std::string midiPath;  // empty: no MIDI is played, the transport still runs
  std::string outputPath;
  // A program file ('FPCh') whose chunk the plug-in gets before it starts,
  // through effSetChunk as a program; empty: the plug-in's own state.
  std::string programPath;
  // Plays the MIDI file at this tempo instead of its own tempo map, and runs
  // the transport at it; without a MIDI file the transport runs at the
  // tempo a drum machine program carries, else at 120 BPM, unless this is
  // given.
  std::optional<double> tempo;
  int sampleRate = 44100;
  int blockSize = 512;
  // Length of the output, in seconds or in bars of 4/4 (at the tempo, or
  // through the MIDI file's tempo map); at most one of the two. By default
  // the MIDI file's length plus a tail.
  std::optional<double> seconds;
  std::optional<int> bars;
  OutputFormat format = OutputFormat::Float32;
  bool allOutputs = false;  // every output as one channel, not just the first two
  // The drum machine's effect slots, filled after the program is restored.
  std::vector<SlotChoice> slots;
  std::vector<SlotParameter> slotParameters;
  std::vector<SynthTrack> synthTracks;
  // A progress line on err while rendering (for a terminal).
  bool showProgress = false;
};

// Seconds of tail rendered after the MIDI file when no length is given.
constexpr double kRenderTailSeconds = 2.0;
// Longest output render will make.
constexpr double kMaxRenderSeconds = 3600.0;
// Most bars --bars takes (the length is checked against the longest output too).
constexpr int kMaxRenderBars = 10000;

// vemo-host render: plays a Standard MIDI File into an instrument under a
// running transport and writes what it outputs to a WAV file. With a program
// file the plug-in first gets that program's chunk. An event at t
// seconds reaches the plug-in at sample round(t × rate), at its exact offset
// inside whichever block holds that sample, so the result does not depend on
// the block size. Reports the real-time factor.
int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vemo::host
