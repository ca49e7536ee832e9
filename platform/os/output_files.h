// Creating, replacing and removing files by UTF-8 path, for writers that
// put a new file beside its target and move it over the target once it is
// complete.
#pragma once

#include <cstdio>
#include <string>

namespace vemo::os {

// A new file open for binary writing, or null when anything (a file, a
// folder, a link) is already at the path or it cannot be created.
std::FILE* createNewFile(const std::string& path);

// Moves the file at from to to, replacing a file there in one step.
bool replaceFile(const std::string& from, const std::string& to);

bool removeFile(const std::string& path);

}  // namespace vemo::os
