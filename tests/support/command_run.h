// Running a built tool as a user does from a shell, for the command-line
// tests: its exit code and everything it printed.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vemo::support {

struct CommandRun {
  int exitCode = -1;   // -1: the command could not be started or did not exit
  std::string output;  // stdout and stderr together
};

// Runs `commandLine` through /bin/sh (so tests may set variables, quote or
// redirect as a user would) and collects stdout and stderr together.
inline CommandRun runCommand(const std::string& commandLine) {
  CommandRun result;
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// `text` as one shell word, whatever it holds (quotes included).
inline std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}
inline std::string shellQuoted(const std::string& text) {
  return shellQuoted(std::string_view(text));
}
inline std::string shellQuoted(const char* text) { return shellQuoted(std::string_view(text)); }
inline std::string shellQuoted(const std::filesystem::path& path) {
  return shellQuoted(path.string());
}

}  // namespace vemo::support
