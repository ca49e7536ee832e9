// vemo-host export-midi: the drum machine's patterns as a Standard MIDI File,
// made by the drum machine's own code from a program file (and a pattern-set
// file when given), without a host or a window.
#pragma once

#include <ostream>
#include <string>

namespace vemo::host {

struct ExportMidiOptions {
  std::string programPath;     // a drum machine program (.fxp)
  std::string patternSetPath;  // optional: replaces the program's patterns (.ptn)
  std::string outputPath;      // the .mid file
};

// Exit codes of plugin_loading.h: 0 written; 4 when a file cannot be read,
// is refused by the drum machine or cannot be written.
int runExportMidi(const ExportMidiOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vemo::host
