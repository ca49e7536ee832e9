// Desktop opening on Linux: xdg-open, started through util-linux's
// "setsid --fork", which starts it in a new session and exits at once. This
// process only waits for that short-lived starter, so no child of ours
// outlives the call, no thread is left behind in a library that may be
// unloaded, and the host is never forked (a fork would copy its page tables
// and stall its audio thread on copy-on-write faults).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/desktop_open.h"

extern char** environ;

namespace vemo::os {
namespace {

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The full path of a program, looked up in PATH the way execvp does, except
// that empty PATH entries (the current folder) are skipped. Empty when absent.
std::string findProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    return isExecutableFile(program) ? program : std::string();
  }
  const char* pathVariable = std::getenv("PATH");
  const std::string_view path =
      pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string_view folder = path.substr(start, end - start);
    if (!folder.empty()) {
      std::string candidate(folder);
      candidate += '/';
      candidate += program;
      if (isExecutableFile(candidate)) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return {};
}

class SpawnSettings {
 public:
  SpawnSettings() {
    actionsReady_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    attributesReady_ = ::posix_spawnattr_init(&attributes_) == 0;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ok_ = actionsReady_ && attributesReady_ &&
          ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
          ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
          ::posix_spawn_file_actions_adddup2(&actions_, 1, 2) == 0 &&
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
          ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0 &&
#endif
          // The host may block or ignore signals; the started program gets the defaults.
          ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
          ::posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
          ::posix_spawnattr_setflags(&attributes_,
                                     POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  ~SpawnSettings() {
    if (attributesReady_) {
      ::posix_spawnattr_destroy(&attributes_);
    }
    if (actionsReady_) {
      ::posix_spawn_file_actions_destroy(&actions_);
    }
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  bool ok() const { return ok_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  bool actionsReady_ = false;
  bool attributesReady_ = false;
  bool ok_ = false;
};

// Waits for the starter; a host that ignores SIGCHLD or reaps every child
// itself makes waitpid fail with ECHILD, and then the start is taken as done.
bool starterSucceeded(pid_t starter) {
  int status = 0;
  while (true) {
    if (::waitpid(starter, &status, 0) == starter) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (errno != EINTR) {
      return errno == ECHILD;
    }
  }
}

}  // namespace

bool launchDetached(const std::string& program, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.find('\0') != std::string::npos) {
      return false;
    }
  }
  const std::string programPath = program.empty() || program.find('\0') != std::string::npos
                                      ? std::string()
                                      : findProgram(program);
  if (programPath.empty()) {
    return false;
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 5);
  argv.push_back(const_cast<char*>("setsid"));
  argv.push_back(const_cast<char*>("--fork"));
  argv.push_back(const_cast<char*>("--"));
  argv.push_back(const_cast<char*>(programPath.c_str()));
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  const SpawnSettings settings;
  pid_t starter = -1;
  if (!settings.ok() || ::posix_spawnp(&starter, "setsid", settings.actions(),
                                       settings.attributes(), argv.data(), environ) != 0) {
    return false;
  }
  return starterSucceeded(starter);
}

bool openWithDesktop(const std::string& documentOrUrl) {
  if (documentOrUrl.empty() || documentOrUrl.front() == '-') {
    return false;
  }
  return launchDetached("xdg-open", {documentOrUrl});
}

}  // namespace vemo::os
