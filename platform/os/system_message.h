// How a message is shown when no sink is installed (message_box.h); one
// definition per system.
#pragma once

#include <string>
#include <string_view>

namespace vemo::os {

void showSystemMessage(std::string_view title, std::string_view text);

// "title: text" as one line, the "\r" of "\r\n" line breaks left out.
inline std::string messageLine(std::string_view title, std::string_view text) {
  std::string line(title);
  line += ": ";
  for (const char c : text) {
    if (c != '\r') line += c;
  }
  line += '\n';
  return line;
}

}  // namespace vemo::os
