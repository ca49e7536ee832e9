// The process environment as an EnvironmentLookup (Linux).
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/special_folders.h"

namespace vemo::os {
namespace {

// Home directory from the password database entry of the real user id; nothing when the lookup
// fails, finds no entry, or the entry names an empty directory.
std::optional<std::string> homeFromUserDatabase() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system suggests no size; 16384 bytes are used then.
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

}  // namespace

EnvironmentLookup systemEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') {
      return std::string(value);
    }
    // An empty or unset HOME falls back to the user database; for any other name, a variable set
    // to empty stays distinct from one that is unset.
    if (std::strcmp(name, "HOME") == 0) {
      return homeFromUserDatabase();
    }
    if (value != nullptr) {
      return std::string();
    }
    return std::nullopt;
  };
}

}  // namespace vemo::os
