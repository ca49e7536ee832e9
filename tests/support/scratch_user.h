// A user of the test's own: the home, settings and application data folders
// of this process (and of the libraries it loads) point into one folder, and
// on Windows the user's registry key (HKEY_CURRENT_USER) is a scratch key
// removed afterwards. Programs a test starts get the same folders through
// environment(); they keep the registry of the real user, and under wine
// also its Program Files folder: wine sets "ProgramFiles" from its registry
// in every process it starts, whatever the parent passed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/command_run.h"

namespace vemo::support {

// Sets a variable of this process's environment, as the system's own
// functions and the C runtime read it.
void setEnvironment(const std::string& name, const std::string& value);

class ScratchUser {
 public:
  explicit ScratchUser(const std::filesystem::path& home);
  ~ScratchUser();
  ScratchUser(const ScratchUser&) = delete;
  ScratchUser& operator=(const ScratchUser&) = delete;

  // The folder holding the application's data folder ("VEMO Studio/...").
  std::filesystem::path dataBase() const { return home_ / "data"; }
  // The variables that point a child process at the same folders.
  const std::vector<EnvironmentSetting>& environment() const { return environment_; }
  // The same for a home folder, without changing anything in this process.
  static std::vector<EnvironmentSetting> environmentFor(const std::filesystem::path& home);

 private:
  std::filesystem::path home_;
  std::vector<EnvironmentSetting> environment_;
  std::wstring registryKey_;  // Windows: the scratch key below the real user's
};

}  // namespace vemo::support
