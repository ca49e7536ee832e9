// The drum machine's effect slots from the command line: `render --slot
// send1=PATH --slot-param send1:INDEX=VALUE` fills them through the drum
// machine's private slot calls, and `info` on a drum machine program file
// lists what its slots hold.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vst/hosted_plugin.h"
#include "tools/vemo-host/program_file.h"

namespace vemo::host {

struct SlotChoice {
  int slot = 0;      // 0 send 1, 1 send 2, 2 insert 1, 3 insert 2, 4 instrument
  std::string path;  // the library, absolute
};

struct SlotParameter {
  int slot = 0;
  int32_t index = 0;
  float value = 0.0f;
};

// A track that also plays the instrument, with its synth/sample mix.
struct SynthTrack {
  int track = 0;  // 0-based
  float mix = 0.0f;
};

// "send1", "send2", "insert1", "insert2", "instrument" as a slot number.
std::optional<int> slotNumber(std::string_view name);
const char* slotName(int slot);

// "send1=PATH" and "send1:INDEX=VALUE" (VALUE 0..1); nothing when malformed.
std::optional<SlotChoice> parseSlotChoice(std::string_view text);
std::optional<SlotParameter> parseSlotParameter(std::string_view text);
// "T=MIX": T 1..16, MIX 0..1.
std::optional<SynthTrack> parseSynthTrack(std::string_view text);

// Loads the libraries into the drum machine's slots, sets the parameters
// and switches the synth tracks on; false (and why on err) when the plug-in
// is no drum machine or refuses one of them.
bool fillDrumSlots(const vst::HostedPlugin& drums, const std::vector<SlotChoice>& slots,
                   const std::vector<SlotParameter>& parameters,
                   const std::vector<SynthTrack>& synthTracks, std::ostream& err);

// True when the file starts like a VST program or bank file ("CcnK").
bool looksLikeFxFile(const std::string& path);
// vemo-host info on a drum machine program file: its slots (library, switch,
// program, state size). Other program files get their header only.
int describeProgramFile(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace vemo::host
