// vemo-content: writes the drum machine's factory content.
//
//   vemo-content GROOVE_FOLDER OUTPUT_FOLDER
//
// Reads the styles authored as .groove files (tools/vemo-content/grooves),
// synthesises the kit's samples and writes samples, kits, programs and
// pattern sets into OUTPUT_FOLDER, laid out as the application folder.
// The same bytes come out on every run.
#include <iostream>

#include "tools/vemo-content/content_folder.h"

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::cerr << "usage: vemo-content GROOVE_FOLDER OUTPUT_FOLDER\n";
    return 2;
  }
  const vemo::content::ContentReport report = vemo::content::writeFactoryContent(argv[1], argv[2]);
  for (const auto& path : report.written) std::cout << "wrote " << path.string() << "\n";
  for (const std::string& program : report.programs) std::cout << "program " << program << "\n";
  if (!report.ok()) {
    std::cerr << "vemo-content: " << report.error << "\n";
    return 1;
  }
  return 0;
}
