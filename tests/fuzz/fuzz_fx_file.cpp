// Arbitrary bytes through every VST bank and program file parser. Every view a
// parser hands back must lie inside the input and be readable in full.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "common/fx_file.h"

namespace {

using vemo::fx::BigEndianFloats;
using vemo::fx::ParamProgram;

// The whole current input, set first in every run; each byte-span touch checks views against it,
// so it must be assigned before any touch.
std::span<const uint8_t> input;

// Aborting makes libFuzzer record the input as a crash.
void check(bool condition) {
  if (!condition) std::abort();
}

// Touches every byte of `view` after checking that it lies inside the input.
uint32_t touch(std::span<const uint8_t> view) {
  // An empty view returns before the bounds check, so its data pointer may lie anywhere.
  if (view.empty()) return 0;
  check(view.data() >= input.data() && view.data() + view.size() <= input.data() + input.size());
  // Summing reads every byte, so a sanitizer sees any view that runs past the input.
  uint32_t sum = 0;
  for (uint8_t b : view) sum += b;
  return sum;
}

uint32_t touch(std::string_view text) {
  // A name longer than the format's name field fails even when it lies inside the input.
  check(text.size() <= vemo::fx::kNameSize);
  return touch(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

uint32_t touch(const BigEndianFloats& floats) {
  uint32_t sum = 0;
  // Each float is read through the view's indexing, so every element is read once.
  for (size_t i = 0; i < floats.size(); ++i) sum += floats[i] > 0.5f ? 1u : 0u;
  return sum;
}

uint32_t touch(const ParamProgram& program) { return touch(program.name) + touch(program.params); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input = std::span<const uint8_t>(data, size);
  // Writing each sum into a volatile keeps the reads from being optimised away.
  volatile uint32_t sink = 0;

  if (const auto header = vemo::fx::parseHeader(input))
    sink = sink + static_cast<uint32_t>(header->count);
  if (const auto program = vemo::fx::parseParamProgram(input)) {
    check(program->program.params.size() == static_cast<size_t>(program->header.count));
    sink = sink + touch(program->program);
  }
  if (const auto program = vemo::fx::parseChunkProgram(input)) {
    sink = sink + touch(program->name) + touch(program->chunk);
  }
  if (const auto bank = vemo::fx::parseParamBank(input)) {
    // A bank must yield exactly as many programs as its header counts.
    check(bank->programs.size() == static_cast<size_t>(bank->header.count));
    for (const ParamProgram& program : bank->programs) {
      check(program.params.size() == static_cast<size_t>(bank->paramCount));
      sink = sink + touch(program);
    }
  }
  if (const auto bank = vemo::fx::parseChunkBank(input)) sink = sink + touch(bank->chunk);
  for (size_t offset : {size_t{56}, size_t{156}}) {
    if (const auto chunk = vemo::fx::parseSizedChunk(input, offset)) sink = sink + touch(*chunk);
  }
  return 0;
}
