/*
 * Compares the text after a name's last dot with an extension, case-sensitively.
 */
#include "platform/os/folder_listing.h"

namespace vemo::os {

bool hasExactExtension(std::string_view fileName, std::string_view extension) {
  const size_t dot = fileName.rfind('.');
  return dot != std::string_view::npos && fileName.substr(dot + 1) == extension;
}

}  // namespace vemo::os
