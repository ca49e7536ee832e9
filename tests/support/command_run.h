// Running a built tool as a user does, for the command-line tests: the
// program and its arguments reach it exactly as given (no shell reads them),
// and its exit code and everything it printed come back.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vemo::support {

struct CommandRun {
  int exitCode = -1;   // -1: the command could not be started or did not exit
  std::string output;  // stdout and stderr together, lines ended by '\n'
};

// A variable of the child's environment and its value.
using EnvironmentSetting = std::pair<std::string, std::string>;

// Runs the program at command[0] with the arguments command[1...], its
// standard input empty, its environment this process's with `environment`
// set on top, and waits for it.
CommandRun runCommand(const std::vector<std::string>& command,
                      const std::vector<EnvironmentSetting>& environment = {});

// The command as one line, its words separated by blanks, for messages.
inline std::string commandText(const std::vector<std::string>& command) {
  std::string text;
  for (const std::string& word : command) text += (text.empty() ? "" : " ") + word;
  return text;
}

}  // namespace vemo::support
