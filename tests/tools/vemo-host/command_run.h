// The built vemo-host run as a user does, for the command-line tests.
#pragma once

#include <string>
#include <vector>

#include "tests/support/command_run.h"

namespace vemo_host_test {

using vemo::support::CommandRun;
using vemo::support::commandText;
using Arguments = std::vector<std::string>;

// How the usage texts name a plug-in: a library of this system.
#if defined(_WIN32)
inline const std::string kPluginFile = "PLUGIN.dll";
#else
inline const std::string kPluginFile = "PLUGIN.so";
#endif

// `first` followed by `more`.
inline Arguments with(Arguments first, const Arguments& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

inline CommandRun run(const Arguments& arguments,
                      const std::vector<vemo::support::EnvironmentSetting>& environment = {}) {
  Arguments command{VEMO_HOST};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return vemo::support::runCommand(command, environment);
}

}  // namespace vemo_host_test
