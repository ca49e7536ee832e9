// Sample paths inside program chunks and kit files.
//
// Files keep paths in the form they have on every system, so programs and
// kits move between machines: a file inside the application folder is
// stored relative to it, with a leading "\" and "\" separators
// ("\Samples\kick.wav"); any other path is stored as it is.
//
// Reading on this system (local paths use its separators: "/" on Linux,
// "\" on Windows, which also reads "/"):
// - "\..." is relative to the application folder;
// - an absolute path of this system ("/..." on Linux, a drive or UNC path on
//   Windows) is kept as it is;
// - another system's absolute path (a drive path on Linux, "/..." on
//   Windows) gives no path: the track stays without its sample, as for any
//   missing file;
// - any other text ("Samples\kick.wav") is relative to the application
//   folder, as a bare name is where such files were written.
// Stored paths live in 256-byte fields; a path that needs more gives none.
#pragma once

#include <string>
#include <string_view>

namespace vemo::drum {

// Bytes of a path field, its NUL included.
inline constexpr size_t kPathFieldSize = 256;

// The stored form of a local path. applicationFolder has no trailing
// separator (empty when unknown). Empty when the result would not fit a
// path field.
std::string storedSamplePath(std::string_view localPath, std::string_view applicationFolder);

// The local path a stored path names here, or empty for none.
std::string localSamplePath(std::string_view storedPath, std::string_view applicationFolder);

// The stored form of a file name in the application folder ("\" + name),
// used for samples exported next to a program.
std::string storedApplicationRelative(std::string_view name);

}  // namespace vemo::drum
