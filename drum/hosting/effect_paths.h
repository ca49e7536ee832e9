// Where hosted effect libraries may come from, and how a library path stored
// in a program chunk becomes a file of this system.
//
// A stored path is outside input: a chunk, a program file or a kit can name
// any file, and loading a library runs its code. A library is therefore only
// loaded when its path has no ".." component and lies inside the effect
// folder, inside a standard VST folder of this system, or is a path the user
// once chose by hand. Paths are compared as written (made absolute and
// without "." or repeated separators), never through the links they cross:
// a link the user placed inside the effect folder is the user's choice. On
// Windows separators may be '\' or '/', and names compare without regard to
// the case of ASCII letters, as the system's file names do.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/os/special_folders.h"

namespace vemo::drum {

struct EffectFolders {
  std::string effectFolder;                  // "EffectPath", with or without its trailing '/'
  std::vector<std::string> standardFolders;  // the system's VST folders
  std::vector<std::string> handChosen;       // library paths the user chose by hand
};

// The VST 2 folders of this system: linuxVstFolders or windowsVstFolders.
std::vector<std::string> standardVstFolders(const os::EnvironmentLookup& environment,
                                            const os::SpecialFolders& folders);

// $VST_PATH and $LXVST_PATH entries (':'-separated), home/.vst, home/.lxvst,
// /usr/lib/vst, /usr/lib/lxvst, /usr/local/lib/vst, /usr/local/lib/lxvst
// (absolute ones only).
std::vector<std::string> linuxVstFolders(const os::EnvironmentLookup& environment,
                                         const std::string& home);

// %VST_PATH% entries (';'-separated), the folder the registry names, Program
// Files\VSTPlugIns, Program Files\Steinberg\VSTPlugins, Common Files\VST2
// and Common Files\Steinberg\VST2 (drive and UNC paths only).
std::vector<std::string> windowsVstFolders(const os::EnvironmentLookup& environment,
                                           const os::SpecialFolders::VstPlaces& places);

// The local file a stored path names: separators become this system's; an
// absolute path of another system (Linux: a drive path; Windows: a path
// starting with '/') becomes its file name inside the effect folder, and a
// relative one (also with a leading '\') is taken inside the effect folder;
// the extension, whatever it is, becomes this system's library extension.
// An absolute path of this system keeps its folder. Empty for an empty path.
std::string localEffectPath(const std::string& stored, const std::string& effectFolder);

// The stored form of a library path: relative to the effect folder (with
// '\' separators) when it lies inside it, else the path unchanged.
std::string storedEffectPath(const std::string& local, const std::string& effectFolder);

// Why a library at a local path may not be loaded, or nothing when it may.
std::optional<std::string> untrustedReason(const std::string& local, const EffectFolders& folders);

// The path as compared: absolute, without "." and repeated separators.
std::string normalEffectPath(const std::string& path);

}  // namespace vemo::drum
