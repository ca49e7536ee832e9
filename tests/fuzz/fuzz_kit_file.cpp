// Arbitrary bytes as a drum kit file: the reader refuses them or reads them
// within bounds, what it reads writes and reads back the same, and a kit
// load leaves a playable instance without any track on the hosted
// instrument.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "drum/files/kit_file.h"
#include "drum_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemo::drum;
  std::vector<uint8_t> bytes(data, data + size);
  const std::optional<KitFile> kit = readKitFile(bytes);
  if (kit) {
    const std::vector<uint8_t> written = writeKitFile(*kit);
    const std::optional<KitFile> again = readKitFile(written);
    if (!again || writeKitFile(*again) != written) __builtin_trap();
  }

  drum_fuzz::Rig& r = drum_fuzz::rig();
  r.files.files["/kits/fuzz.drs"] = bytes;
  const bool loaded = r.drums->loadKit("/kits/fuzz.drs");
  if (loaded != kit.has_value()) __builtin_trap();
  for (int t = 0; t < r.drums->trackCount(); ++t) {
    if (r.drums->trackSettings().get(t, Setting::SynthOn) != 0.0f && loaded) __builtin_trap();
  }
  if (!loaded) checkStateIsUnchanged(r);
  r.render();
  if (loaded) checkStateIsStable(r);
  return 0;
}
