// Messages for the user ("message boxes"). An open editor window installs a
// sink that shows them; without one they go to standard error.
#pragma once

#include <string_view>

namespace vemo::os {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void showMessage(std::string_view title, std::string_view text) = 0;
};

// Shows the message through the installed sink, else writes "title: text" as
// one line to standard error (with "\r\n" read as a line break). Safe from any
// thread but the audio thread; a sink may install or release sinks itself.
void showMessage(std::string_view title, std::string_view text);

// Installs the sink that takes every message from now on (null for standard
// error). Returns once no message is being shown through the previous sink.
void setMessageSink(MessageSink* sink);

// Goes back to standard error if the given sink is the installed one; for an
// editor that closes while another may have installed its own since.
void releaseMessageSink(MessageSink* sink);

}  // namespace vemo::os
