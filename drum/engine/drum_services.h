// The services a drum machine instance reaches the system through. The
// deliverable fills them with the real ones; tests with fakes and temporary
// folders.
#pragma once

#include <memory>

#include "platform/os/special_folders.h"

namespace vemo::os {
class Clock;
class FileReader;
class SettingsStore;
}  // namespace vemo::os

namespace vemo::drum {

class LiveInstances;
class ProgramFileReader;

struct DrumServices {
  // The per-user settings store; null keeps every default and saves nothing.
  std::shared_ptr<os::SettingsStore> settings;
  const os::FileReader* files = nullptr;  // sample files; null reads nothing
  os::Clock* clock = nullptr;             // required
  LiveInstances* instances = nullptr;     // the list the program timer walks; may be null
  os::SpecialFolders folders;             // for the default paths
  // How program files are read; null reads ".fxp" files through `files`.
  ProgramFileReader* programFiles = nullptr;

  // The system's services: the user's settings store (openUserSettingsStore),
  // the system's folders, files and clock, the process-wide instance list.
  static DrumServices system();
};

}  // namespace vemo::drum
