// The command runner on POSIX systems: posix_spawn with stdout and stderr on
// one pipe.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "tests/support/command_run.h"

extern char** environ;

namespace vemo::support {
namespace {

// Keeps each inherited entry whose name is not being set, then appends the settings; a match needs
// '=' right after the name, so setting HOME leaves HOMEDIR alone.
std::vector<std::string> childEnvironment(const std::vector<EnvironmentSetting>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool changed = false;
    for (const auto& [name, value] : changes) {
      changed = changed || (text.size() > name.size() && text.substr(0, name.size()) == name &&
                            text[name.size()] == '=');
    }
    if (!changed) entries.emplace_back(text);
  }
  for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers point into texts, which must outlive them and must not be resized.
std::vector<char*> nullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CommandRun runCommand(const std::vector<std::string>& command,
                      const std::vector<EnvironmentSetting>& environment) {
  CommandRun result;
  if (command.empty()) return result;
  // posix_spawn takes non-const char*, hence the mutable copies.
  std::vector<std::string> arguments = command;
  std::vector<std::string> variables = childEnvironment(environment);
  const std::vector<char*> argv = nullTerminated(arguments);
  const std::vector<char*> envp = nullTerminated(variables);

  int pipeEnds[2];
  // O_CLOEXEC keeps the pipe out of the child except through the dup2 copies on descriptors 1 and
  // 2.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return result;
  }
  std::array<char, 4096> buffer;
  // The parent's write end is already closed, so read reports end of file once the child and
  // anything holding its output have closed theirs.
  for (;;) {
    const ssize_t n = ::read(pipeEnds[0], buffer.data(), buffer.size());
    if (n > 0) {
      result.output.append(buffer.data(), static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  // EINTR retries the wait; any other failure leaves exitCode at -1.
  while (::waitpid(child, &status, 0) == -1) {
    if (errno != EINTR) return result;
  }
  // A child ended by a signal also reports -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vemo::support
