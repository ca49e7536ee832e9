// Folder listing on Linux: readdir order, file types from the directory entry
// where the file system gives them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/os/folder_listing.h"

namespace vemo::os {
namespace {

bool isRegularFile(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_REG) {
    return true;
  }
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
    return false;
  }
  struct stat info {};
  return ::fstatat(::dirfd(dir), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::string> listFilesWithExtension(const std::string& folder,
                                                std::string_view extension) {
  std::vector<std::string> names;
  if (folder.empty()) {
    return names;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (hasExactExtension(entry->d_name, extension) && isRegularFile(dir, *entry)) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

}  // namespace vemo::os
