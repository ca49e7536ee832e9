#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "tools/vemo-host/process_command.h"

namespace vemo::host {

struct RenderOptions {
  std::string pluginPath;
  std::string midiPath;  // empty: no MIDI is played, the transport still runs
  std::string outputPath;
  // Plays the MIDI file at this tempo instead of its own tempo map, and runs
  // the transport at it; without a MIDI file the transport runs at 120 BPM
  // unless this is given.
  std::optional<double> tempo;
  int sampleRate = 44100;
  int blockSize = 512;
  // Length of the output; by default the MIDI file's length plus a tail.
  std::optional<double> seconds;
  OutputFormat format = OutputFormat::Float32;
  bool allOutputs = false;  // every output as one channel, not just the first two
};

// Seconds of tail rendered after the MIDI file when no length is given.
constexpr double kRenderTailSeconds = 2.0;
// Longest output render will make.
constexpr double kMaxRenderSeconds = 3600.0;

// vemo-host render: plays a Standard MIDI File into an instrument under a
// running transport and writes what it outputs to a WAV file. An event at t
// seconds reaches the plug-in at sample round(t × rate), at its exact offset
// inside whichever block holds that sample, so the result does not depend on
// the block size. Reports the real-time factor.
int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vemo::host
