// Running the built vemo-host as a user does, for the command-line tests.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace vemo_host_test {

struct CommandRun {
  int exitCode;
  std::string output;  // stdout and stderr together
};

inline CommandRun run(const std::string& arguments) {
  const std::string command = std::string(VEMO_HOST) + " " + arguments + " 2>&1";
  CommandRun result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace vemo_host_test
