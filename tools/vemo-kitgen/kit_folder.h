// Storing the kit as 16-bit mono WAV files in a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/vemo-kitgen/drum_kit.h"

namespace kitgen {

struct KitFolderResult {
  std::vector<std::filesystem::path> written;  // in kit order
  std::string error;                           // empty on success

  bool ok() const noexcept { return error.empty(); }
};

// Creates `folder` (and its parents) when missing and writes every sound as
// "<folder>/<fileName>", replacing files of the same name. Stops at the first
// failure; files written before it stay.
KitFolderResult writeKitFolder(const std::filesystem::path& folder,
                               const std::vector<KitSound>& kit);

}  // namespace kitgen
