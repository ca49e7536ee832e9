#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/vemo-host/output_file.h"

namespace vemo::host {

struct ProcessOptions {
  std::string pluginPath;
  std::string inputPath;
  std::string outputPath;
  std::optional<int> program;
  std::vector<std::pair<int, float>> parameters;  // index, normalised value
  int blockSize = 512;
  OutputFormat format = OutputFormat::Float32;
  double tempo = 120.0;
  double tailSeconds = 0.0;  // silence run through after the input, for reverb and delay tails
};

// vemo-host process: runs an effect over a WAV file and reports the
// real-time factor (seconds of audio per second spent in the plug-in).
int runProcess(const ProcessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vemo::host
