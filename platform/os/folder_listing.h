// Listing the files of a folder by extension.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemo::os {

// Names (without folder) of the regular files in the folder whose text after
// the last '.' is exactly the extension, given without its dot and compared
// case-sensitively: "fxp" takes "a.fxp" but not "a.FXP", "a.fxp.bak" or "fxp".
// A symbolic link counts when it leads to a regular file. The order is the
// one in which the system lists the folder. An absent or unreadable folder
// gives an empty list.
std::vector<std::string> listFilesWithExtension(const std::string& folder,
                                                std::string_view extension);

// Whether the text after the last '.' of the name is exactly the extension.
bool hasExactExtension(std::string_view fileName, std::string_view extension);

}  // namespace vemo::os
