/*
 * Turns command-line slot arguments into checked values, sends them to a hosted drum machine
 * through its vendor-specific calls, and prints what a drum machine program file's slots hold.
 * Slot names and numbers come from one table, so slotNumber and slotName are inverse for 0..4.
 * fillDrumSlots sends every choice, then every parameter, then every synth track, stopping at the
 * first refusal. describeProgramFile prints the header of any program file and parses the chunk
 * only for drum machine ids.
 */
#include "tools/vemo-host/drum_slots.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "drum/engine/vemo_drums.h"
#include "drum/files/program_chunk.h"
#include "drum/hosting/instrument_state.h"
#include "drum/hosting/slot_commands.h"
#include "platform/os/utf8_path.h"
#include "tools/vemo-host/plugin_loading.h"

namespace vemo::host {
namespace {

// The index of each name is its slot number, the numbering SlotChoice uses.
constexpr const char* kSlotNames[] = {"send1", "send2", "insert1", "insert2", "instrument"};
constexpr int kSlotNameCount = 5;

// True only when the whole text parses, so "12x", " 12" and "" all fail; from_chars takes no
// leading plus or whitespace.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool isDrumMachine(int32_t id) {
  return id == drum::kStereoUniqueId || id == drum::kMultiOutputUniqueId;
}

}  // namespace

std::optional<int> slotNumber(std::string_view name) {
  for (int k = 0; k < kSlotNameCount; ++k) {
    if (name == kSlotNames[k]) return k;
  }
  return std::nullopt;
}

const char* slotName(int slot) {
  return slot >= 0 && slot < kSlotNameCount ? kSlotNames[slot] : "?";
}

std::optional<SlotChoice> parseSlotChoice(std::string_view text) {
  const size_t equals = text.find('=');
  // The first '=' splits name from path, so the path may itself hold '='; "send1=" with no path is
  // refused.
  if (equals == std::string_view::npos || equals + 1 == text.size()) return std::nullopt;
  const std::optional<int> slot = slotNumber(text.substr(0, equals));
  if (!slot) return std::nullopt;
  std::error_code error;
  // A relative path is made absolute against the current directory and normalised: "../fx/a.so" in
  // /w/r becomes "/w/fx/a.so".
  const std::filesystem::path path =
      std::filesystem::absolute(os::pathFromUtf8(text.substr(equals + 1)), error);
  const std::string absolute = os::utf8FromPath(path.lexically_normal());
  if (error || absolute.empty()) return std::nullopt;
  return SlotChoice{*slot, absolute};
}

std::optional<SlotParameter> parseSlotParameter(std::string_view text) {
  const size_t colon = text.find(':');
  const size_t equals = text.find('=');
  // The colon must come before the '=': "send2:3=0.5" gives slot 1, index 3, value 0.5, while
  // "send2=0.5:3" is refused.
  if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon)
    return std::nullopt;
  SlotParameter parameter;
  const std::optional<int> slot = slotNumber(text.substr(0, colon));
  if (!slot || !parseNumber(text.substr(colon + 1, equals - colon - 1), parameter.index) ||
      parameter.index < 0 || !parseNumber(text.substr(equals + 1), parameter.value) ||
      !(parameter.value >= 0.0f && parameter.value <= 1.0f)) {
    return std::nullopt;
  }
  parameter.slot = *slot;
  return parameter;
}

std::optional<SynthTrack> parseSynthTrack(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  SynthTrack synth;
  if (!parseNumber(text.substr(0, equals), synth.track) || synth.track < 1 || synth.track > 16 ||
      !parseNumber(text.substr(equals + 1), synth.mix) || !(synth.mix >= 0.0f && synth.mix <= 1.0f))
    return std::nullopt;
  // Stored 0-based: "16=0.25" gives track 15 with mix 0.25.
  --synth.track;
  return synth;
}

bool fillDrumSlots(const vst::HostedPlugin& drums, const std::vector<SlotChoice>& slots,
                   const std::vector<SlotParameter>& parameters,
                   const std::vector<SynthTrack>& synthTracks, std::ostream& err) {
  // The plug-in id is checked only when something was asked for, so with no slot options any
  // plug-in passes.
  if ((!slots.empty() || !parameters.empty() || !synthTracks.empty()) &&
      !isDrumMachine(drums.uniqueId())) {
    err << "vemo-host: --slot, --slot-param and --synth need the drum machine\n";
    return false;
  }
  for (const SlotChoice& choice : slots) {
    // The command goes in index, the slot in value and the path in ptr; only a result of 1 counts,
    // and slots loaded before a refusal stay loaded. The const_cast is needed because dispatch
    // takes a mutable pointer.
    if (drums.dispatch(vst::effVendorSpecific, drum::kSlotLoadCommand, choice.slot,
                       const_cast<char*>(choice.path.c_str())) != 1) {
      err << "vemo-host: the drum machine did not load \"" << choice.path << "\" into "
          << slotName(choice.slot) << "\n";
      return false;
    }
  }
  for (const SlotParameter& parameter : parameters) {
    // The index is passed by pointer, so it is copied into a local the call can point at.
    int32_t index = parameter.index;
    if (drums.dispatch(vst::effVendorSpecific, drum::kSlotParamCommand, parameter.slot, &index,
                       parameter.value) != 1) {
      err << "vemo-host: " << slotName(parameter.slot) << " has no plug-in with a parameter "
          << parameter.index << "\n";
      return false;
    }
  }
  for (const SynthTrack& synth : synthTracks) {
    if (drums.dispatch(vst::effVendorSpecific, drum::kSynthTrackCommand, synth.track, nullptr,
                       synth.mix) != 1) {
      // The track is shown 1-based again, as it was typed.
      err << "vemo-host: the drum machine has no track " << synth.track + 1 << " in use\n";
      return false;
    }
  }
  return true;
}

bool looksLikeFxFile(const std::string& path) {
  std::ifstream file(os::pathFromUtf8(path), std::ios::binary);
  char magic[4] = {};
  // False for a file that cannot be opened or has fewer than four bytes.
  return file.read(magic, 4) && std::string_view(magic, 4) == "CcnK";
}

int describeProgramFile(const std::string& path, std::ostream& out, std::ostream& err) {
  ProgramFileRead read = readProgramFile(path);
  if (!read.ok()) {
    err << "vemo-host: the program file \"" << path << "\" " << read.error << "\n";
    return kExitFileError;
  }
  const ProgramFile& program = read.file;
  out << "Program file: " << path << "\n"
      << "Program:      " << program.name << "\n"
      << "Plug-in:      " << uniqueIdText(program.pluginId) << "\n"
      << "Chunk:        " << program.chunkSize << " bytes\n";
  // Programs of other plug-ins stop after the header, with success.
  if (!isDrumMachine(program.pluginId)) return kExitOk;
  const std::optional<drum::ProgramChunk> chunk = drum::readProgramChunk(program.chunk());
  if (!chunk) {
    err << "vemo-host: the drum machine would refuse the chunk of \"" << path << "\"\n";
    return kExitFileError;
  }
  out << "Tracks:       " << chunk->tracks.size() << "\n";
  for (int k = 0; k < drum::kChunkEffectSlots; ++k) {
    const drum::ChunkPlugin& slot = chunk->effects[static_cast<size_t>(k)];
    // Each slot's on/off switch is a sequencer entry, one per slot counting from kSeqFirstSlotOn.
    const bool on = chunk->sequencer[static_cast<size_t>(drum::kSeqFirstSlotOn + k)] != 0;
    char name[16];
    // Pads the name to eight columns so the on/off words line up, e.g. "send1   ".
    std::snprintf(name, sizeof(name), "%-8s", slotName(k));
    out << "Slot " << name << (on ? " on   " : " off  ");
    if (slot.path.empty()) {
      out << "(empty)\n";
    } else {
      out << slot.path << "  program " << slot.program << ", state " << slot.state.size()
          << " bytes\n";
    }
  }
  // The instrument's block names its library (drum/hosting/instrument_state.h).
  if (const std::optional<drum::InstrumentBlock> block =
          drum::unwrapInstrumentState(chunk->instrument.state)) {
    out << "Instrument:   " << block->path << "  program " << chunk->instrument.program
        << ", state " << block->state.size() << " bytes\n";
  } else {
    // An instrument state that does not unwrap is shown by its raw size only.
    out << "Instrument:   state " << chunk->instrument.state.size() << " bytes, program "
        << chunk->instrument.program << "\n";
  }
  return kExitOk;
}

}  // namespace vemo::host
