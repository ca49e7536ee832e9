// Writing the factory content into a folder laid out as the drum machine's
// application folder:
//   Samples/      the twelve kit sounds (vemo-kitgen's synthesis)
//   Drum Kits/    Default.drs, PulsorRand.drs
//   Programs/     one .fxp per groove that names a program
//   Patterns/     one .ptn per groove
// Kits and programs name their samples relative to the application folder
// ("\Samples\Kick.wav"), so the folder works wherever it is installed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vemo::content {

struct ContentReport {
  std::vector<std::filesystem::path> written;
  std::vector<std::string> programs;  // a line per program: name, tempo, pattern order
  std::string error;                  // empty on success

  bool ok() const noexcept { return error.empty(); }
};

// Reads every "*.groove" file of grooveFolder (in name order), checks them
// all, then writes everything; each file is replaced whole or not at all.
// Stops at the first failure.
ContentReport writeFactoryContent(const std::filesystem::path& grooveFolder,
                                  const std::filesystem::path& output);

}  // namespace vemo::content
