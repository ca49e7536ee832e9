// The built vemo-host run as a user does, for the command-line tests.
#pragma once

#include <string>

#include "tests/support/command_run.h"

namespace vemo_host_test {

using vemo::support::CommandRun;

inline CommandRun run(const std::string& arguments) {
  return vemo::support::runCommand(std::string(VEMO_HOST) + " " + arguments);
}

inline std::string quoted(const std::string& path) { return vemo::support::shellQuoted(path); }

}  // namespace vemo_host_test
