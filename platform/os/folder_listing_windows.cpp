// Folder listing on Windows: FindFirstFileExW order, names converted to UTF-8.
#include <windows.h>

#include "platform/os/folder_listing.h"
#include "platform/os/windows_text.h"

namespace vemo::os {

std::vector<std::string> listFilesWithExtension(const std::string& folder,
                                                std::string_view extension) {
  std::vector<std::string> names;
  // An embedded NUL would cut the path short once it reaches the system call, so such a folder
  // lists nothing.
  if (folder.empty() || folder.find('\0') != std::string::npos) return names;
  std::optional<std::wstring> pattern = windows::wideFromUtf8(folder);
  if (!pattern) return names;
  // A separator is added only when missing, so "C:\a" and "C:\a\" both become the pattern
  // "C:\a\*", which matches every entry.
  if (pattern->back() != L'\\' && pattern->back() != L'/') pattern->push_back(L'\\');
  pattern->push_back(L'*');
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0);
  // An absent, unreadable or empty folder ends here with an empty list.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Only the directory attribute is tested; this also drops the "." and ".." entries.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    // A name that cannot be converted to UTF-8 is left out.
    const std::optional<std::string> name = windows::utf8FromWide(entry.cFileName);
    if (name && hasExactExtension(*name, extension)) names.push_back(*name);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return names;
}

}  // namespace vemo::os
