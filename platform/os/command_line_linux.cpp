/*
 * Copies argv unchanged, without checking its bytes as text.
 */
#include "platform/os/command_line.h"

namespace vemo::os {

std::optional<std::vector<std::string>> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace vemo::os
