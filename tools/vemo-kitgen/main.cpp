// vemo-kitgen: synthesises the drum machine's factory kit.
//
//   vemo-kitgen OUTPUT_FOLDER
//
// Writes twelve 44.1 kHz mono 16-bit WAV files into the folder (created when
// missing) and lists them. The same bytes come out on every run.
#include <cstdio>
#include <iostream>

#include "tools/vemo-kitgen/drum_kit.h"
#include "tools/vemo-kitgen/kit_folder.h"
#include "tools/vemo-kitgen/sound_render.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::cerr << "usage: vemo-kitgen OUTPUT_FOLDER\n";
    return 2;
  }
  const std::vector<kitgen::KitSound> kit = kitgen::renderKit();
  const kitgen::KitFolderResult result = kitgen::writeKitFolder(argv[1], kit);
  for (std::size_t i = 0; i < result.written.size(); ++i) {
    const double milliseconds =
        1000.0 * static_cast<double>(kit[i].samples.size()) / kitgen::kSampleRate;
    std::printf("wrote %s (%.0f ms)\n", result.written[i].string().c_str(), milliseconds);
  }
  std::fflush(stdout);
  if (!result.ok()) {
    std::cerr << "vemo-kitgen: " << result.error << "\n";
    return 1;
  }
  return 0;
}
