#include "drum/engine/drum_services.h"

#include "drum/engine/live_instances.h"
#include "platform/os/clock.h"
#include "platform/os/file_reader.h"
#include "platform/os/file_settings_store.h"

namespace vemo::drum {

DrumServices DrumServices::system() {
  DrumServices services;
  services.folders = os::SpecialFolders();
  services.settings = std::make_shared<os::FileSettingsStore>(
      os::FileSettingsStore::defaultRootFolder(services.folders));
  services.files = &os::systemFileReader();
  services.clock = &os::systemClock();
  services.instances = &LiveInstances::process();
  return services;
}

}  // namespace vemo::drum
