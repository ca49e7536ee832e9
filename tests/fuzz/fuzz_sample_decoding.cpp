// libFuzzer target: the drum machine's WAV and AIFF sample readers on
// arbitrary bytes, directly and through the reader choice by path (the first
// byte picks the path, the rest is the file). A refusal must leave the sample
// as it was; an accepted file gives at most one frame per byte of the file and
// a sample rate from 1 Hz to 1 MHz.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "drum/files/sample_decoding.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

constexpr float kUntouchedRate = 12345.0f;

vemo::drum::DecodedSample untouchedSample() {
  vemo::drum::DecodedSample sample;
  sample.frames = {-7, 7};
  sample.sampleRate = kUntouchedRate;
  return sample;
}

void checkOutcome(bool accepted, const vemo::drum::DecodedSample& sample, std::size_t fileSize) {
  if (!accepted) {
    require(sample.frames == std::vector<int16_t>{-7, 7} && sample.sampleRate == kUntouchedRate);
    return;
  }
  require(sample.frames.size() <= fileSize);
  require(sample.sampleRate >= 1.0f && sample.sampleRate <= 1'000'000.0f);
}

constexpr std::string_view kPaths[] = {"kick.wav",  "kick.aif", "kick.aiff", "kick.AIF",
                                       "kick.AIFF", "kick.mp3", "kick",      "snare01"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);

  vemo::drum::DecodedSample wave = untouchedSample();
  checkOutcome(vemo::drum::decodeWave(file, wave), wave, size);

  vemo::drum::DecodedSample aiff = untouchedSample();
  checkOutcome(vemo::drum::decodeAiff(file, aiff), aiff, size);

  if (size > 0) {
    const std::string_view path = kPaths[data[0] % std::size(kPaths)];
    vemo::drum::DecodedSample chosen = untouchedSample();
    checkOutcome(vemo::drum::decodeSampleFile(path, file.subspan(1), chosen), chosen, size - 1);
  }
  return 0;
}
