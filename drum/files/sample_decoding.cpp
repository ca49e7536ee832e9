// Choosing the reader for a track's sample file from its path and contents.
#include "drum/files/sample_decoding.h"

#include <array>

namespace vemo::drum {
namespace {

constexpr size_t kShortestPath = 5;
constexpr std::array<std::string_view, 4> kAiffEndings = {".aif", ".aiff", ".AIF", ".AIFF"};

bool hasWaveType(std::span<const uint8_t> file) {
  constexpr std::string_view kWave = "WAVE";
  // Bytes 8 to 11 must exist, so a file of fewer than 12 bytes is never read as WAV.
  if (file.size() < 12) return false;
  for (size_t i = 0; i < kWave.size(); ++i) {
    if (file[8 + i] != static_cast<uint8_t>(kWave[i])) return false;
  }
  return true;
}

}  // namespace

bool decodeSampleFile(std::string_view path, std::span<const uint8_t> file,
                      DecodedSample& sample) noexcept {
  // The .mp3 test comes before the AIFF endings, so such a path fails whatever its bytes are.
  // Endings are matched case-sensitively, so ".Aiff" falls through to the WAVE check.
  if (path.size() < kShortestPath || path.ends_with(".mp3")) return false;
  for (std::string_view ending : kAiffEndings) {
    if (path.ends_with(ending)) return decodeAiff(file, sample);
  }
  if (hasWaveType(file)) return decodeWave(file, sample);
  return false;
}

}  // namespace vemo::drum
