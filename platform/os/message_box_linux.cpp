// Messages without a sink on Linux: one line on standard error.
#include <unistd.h>

#include <cerrno>

#include "platform/os/system_message.h"

namespace vemo::os {

void showSystemMessage(std::string_view title, std::string_view text) {
  const std::string line = messageLine(title, text);
  // Written whole in one call where the system allows, so lines do not interleave.
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t put = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return;
    }
    done += static_cast<size_t>(put);
  }
}

}  // namespace vemo::os
