// The tempo a program of our drum machine carries: its chunk keeps the
// tempo its own clock runs at when no host clock drives it. Rendering such a
// program plays it at that tempo unless another is asked for.
#pragma once

#include <optional>

#include "tools/vemo-host/program_file.h"

namespace vemo::host {

// The program's tempo in BPM, when the file was saved by the drum machine
// (either build) in the current chunk layout and holds a tempo of 1..999;
// else nothing.
std::optional<double> drumProgramTempo(const ProgramFile& program);

}  // namespace vemo::host
