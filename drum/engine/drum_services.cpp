/*
 * Builds the real service set. Folders are filled first because the user settings store is opened
 * from them. The reader, clock and instance list are process-wide objects taken by address, and
 * programFiles stays null.
 */
#include "drum/engine/drum_services.h"

#include "drum/engine/live_instances.h"
#include "platform/os/clock.h"
#include "platform/os/file_reader.h"
#include "platform/os/settings_store_factory.h"

namespace vemo::drum {

DrumServices DrumServices::system() {
  DrumServices services;
  services.folders = os::SpecialFolders();
  services.settings = os::openUserSettingsStore(services.folders);
  services.files = &os::systemFileReader();
  services.clock = &os::systemClock();
  services.instances = &LiveInstances::process();
  return services;
}

}  // namespace vemo::drum
