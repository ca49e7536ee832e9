/*
 * Routes user messages to the installed sink or, with none, to the system fallback, under one
 * recursive mutex. Because showMessage holds the mutex while a sink runs, setMessageSink and
 * releaseMessageSink wait for that message.
 */
#include "platform/os/message_box.h"

#include "platform/os/system_message.h"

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

}  // namespace

void showMessage(std::string_view title, std::string_view text) {
  std::lock_guard lock(sinkMutex());
  if (installedSink != nullptr) {
    installedSink->showMessage(title, text);
  } else {
    showSystemMessage(title, text);
  }
}

void setMessageSink(MessageSink* sink) {
  std::lock_guard lock(sinkMutex());
  installedSink = sink;
}

void releaseMessageSink(MessageSink* sink) {
  std::lock_guard lock(sinkMutex());
  // Compared by address, so a sink installed since stays.
  if (installedSink == sink) {
    installedSink = nullptr;
  }
}

}  // namespace vemo::os
