// vemo-host edit and vemo-host screenshot: a plug-in's own editor in a
// top-level window. edit runs until the window is closed (a small
// standalone host: the plug-in plays in real time on an audio thread of its
// own, a WAV file looped or silence in, the default audio device out);
// screenshot lets the editor draw and saves the
// window's picture as a PNG.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vemo::host {

struct EditOptions {
  std::string pluginPath;
  std::optional<int> program;
  std::vector<std::pair<int, float>> parameters;
  // Print the host calls the editor makes (beginEdit, automate, endEdit)
  // as they arrive, and every parameter's value at the end.
  bool trace = false;
  // Close after this long (0: run until the window is closed).
  double seconds = 0.0;
  // A WAV file played through the plug-in, looped (its rate is the
  // session's); silence when empty.
  std::string inputPath;
  // The ALSA playback device; empty: none (the plug-in runs on the clock).
  std::string device = "default";
  // screenshot: the PNG to write after settleMs of drawing.
  std::string screenshotPath;
  int settleMs = 600;
};

int runEdit(const EditOptions& options, std::ostream& out, std::ostream& err);

// The usage lines of edit and screenshot, as this build has them.
extern const char kEditUsage[];

}  // namespace vemo::host
