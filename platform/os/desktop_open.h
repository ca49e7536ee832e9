// Handing documents and web pages to the desktop, and starting helper programs
// that outlive the call.
#pragma once

#include <string>
#include <vector>

namespace vemo::os {

// Starts a program without a shell and without waiting for it. The program is
// looked up in PATH unless it holds a '/'; every argument reaches it as one
// argument, exactly as given. It runs in a session of its own with standard
// input and output on /dev/null, inherits no other descriptor, and is not a
// child of this process, so it never lingers here as a zombie. True when it
// was started; false for an empty or absent program or an argument holding a
// NUL byte.
bool launchDetached(const std::string& program, const std::vector<std::string>& arguments);

// Opens a document (a path) or a web page (a URL) with the desktop's preferred
// application. A target that is empty or starts with '-' is refused, since the
// opener would read it as an option. True when the opener was started.
bool openWithDesktop(const std::string& documentOrUrl);

}  // namespace vemo::os
