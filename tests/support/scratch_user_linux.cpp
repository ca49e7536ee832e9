/*
 * Points HOME and the XDG config and data variables into the given home folder, for this process
 * at construction and for children through environment(); the destructor restores nothing.
 */
#include <stdlib.h>

#include "tests/support/scratch_user.h"

namespace vemo::support {

void setEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

std::vector<EnvironmentSetting> ScratchUser::environmentFor(const std::filesystem::path& home) {
  return {{"HOME", home.string()},
          {"XDG_CONFIG_HOME", (home / "config").string()},
          {"XDG_DATA_HOME", (home / "data").string()}};
}

ScratchUser::ScratchUser(const std::filesystem::path& home)
    : home_(home), environment_(environmentFor(home)) {
  for (const auto& [name, value] : environment_) setEnvironment(name, value);
}

ScratchUser::~ScratchUser() = default;

}  // namespace vemo::support
