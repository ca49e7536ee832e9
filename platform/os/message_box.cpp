#include "platform/os/message_box.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace vemo::os {
namespace {

// Recursive so a sink may show, install or release from inside showMessage.
std::recursive_mutex& sinkMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

MessageSink* installedSink = nullptr;

void writeToStandardError(std::string_view title, std::string_view text) {
  std::string line(title);
  line += ": ";
  for (const char c : text) {
    if (c != '\r') {
      line += c;
    }
  }
  line += '\n';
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

}  // namespace

void showMessage(std::string_view title, std::string_view text) {
  std::lock_guard lock(sinkMutex());
  if (installedSink != nullptr) {
    installedSink->showMessage(title, text);
  } else {
    writeToStandardError(title, text);
  }
}

void setMessageSink(MessageSink* sink) {
  std::lock_guard lock(sinkMutex());
  installedSink = sink;
}

void releaseMessageSink(MessageSink* sink) {
  std::lock_guard lock(sinkMutex());
  if (installedSink == sink) {
    installedSink = nullptr;
  }
}

}  // namespace vemo::os
