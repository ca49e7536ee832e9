// vemo-host: a command-line VST 2.4 host for plug-ins of this system (ours or
// anyone's): shared objects on Linux, DLLs on Windows.
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/os/command_line.h"
#include "tools/vemo-host/drum_slots.h"
#include "tools/vemo-host/edit_command.h"
#include "tools/vemo-host/export_midi_command.h"
#include "tools/vemo-host/info_command.h"
#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/process_command.h"
#include "tools/vemo-host/render_command.h"

namespace {

using namespace vemo::host;

// Parses the vemo-host command line and hands each command's options to its run function, whose
// exit code main returns. main first gets the arguments as UTF-8 text and rebuilds a
// null-terminated char* array over them; runCommand then dispatches on the first argument. Each
// command parser walks the remaining arguments as option/value pairs, checking values with shared
// readers that return the complaint text, or nothing when the value is good; any complaint goes to
// usageError, which prints it with the usage and returns kExitUsage. For process, indices that
// depend on the plug-in, its program and parameter numbers, are checked later by runProcess.
const char kUsage[] =
    "usage:\n"
    "  vemo-host info " VEMO_HOST_PLUGIN_FILE
    "\n"
    "      identity, parameters and programs of a VST 2.4 plug-in\n"
    "  vemo-host info PROGRAM.fxp\n"
    "      what a program file holds; for the drum machine, its effect slots\n"
    "  vemo-host process " VEMO_HOST_PLUGIN_FILE
    " IN.wav OUT.wav [options]\n"
    "      runs an effect over a WAV file (16/24-bit PCM or 32-bit float in)\n"
    "      --program N      select program N first\n"
    "      --param I=V      set parameter I to V (0..1); may be repeated\n"
    "      --block N        block size in frames (default 512)\n"
    "      --format F       output sample format: float (default) or pcm16\n"
    "      --tempo BPM      host tempo reported to the plug-in (default 120)\n"
    "      --tail SECONDS   run silence through after the input (default 0)\n"
    "  vemo-host render " VEMO_HOST_PLUGIN_FILE
    " --out OUT.wav [options]\n"
    "      renders an instrument under a running transport: its own patterns,\n"
    "      and a MIDI file when given\n"
    "      --program FILE   restore this program file (.fxp holding a chunk) first\n"
    "      --midi FILE      play this Standard MIDI File\n"
    "      --tempo BPM      transport tempo (default: the MIDI file's, else the\n"
    "                       drum machine program's own, else 120)\n"
    "      --bars N         length in bars of 4/4 at the tempo\n"
    "      --seconds S      length in seconds (default: the MIDI file's length\n"
    "                       plus 2 s; at most 3600)\n"
    "      --rate HZ        sample rate (default 44100)\n"
    "      --block N        block size in frames (default 512)\n"
    "      --format F       output sample format: float (default) or pcm16\n"
    "      --all-outputs    every output of the plug-in (default: the first two)\n"
    "      --slot S=PATH    drum machine: load the library PATH into slot S\n"
    "                       (effects: send1, send2, insert1, insert2, switched\n"
    "                       on; an instrument: instrument); may be repeated\n"
    "      --synth T=MIX    drum machine: track T (1..16) also plays the\n"
    "                       instrument (note 35 + T, its output 1 + T) with the\n"
    "                       synth/sample mix MIX (0 instrument .. 1 sample);\n"
    "                       may be repeated\n"
    "      --slot-param S:I=V  drum machine: set parameter I of the effect in\n"
    "                       slot S to V (0..1); may be repeated\n"
    "  vemo-host export-midi --program FILE.fxp [--pattern-set FILE.ptn] --out OUT.mid\n"
    "      writes the drum machine program's patterns as a Standard MIDI File\n"
    "      (the patterns of the pattern-set file instead, when given)\n";

// Every usage complaint prints kUsage followed by kEditUsage on stderr and returns kExitUsage (2).
int usageError(const std::string& message) {
  std::cerr << "vemo-host: " << message << "\n" << kUsage << kEditUsage;
  return kExitUsage;
}

// Succeeds only when from_chars used the whole text: "12x" fails on the trailing x, an empty
// string fails on the error code, and a value beyond the type's range fails with
// result_out_of_range. A leading '+' or whitespace is refused, since from_chars accepts neither.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Option values both commands take; each gives the complaint about a bad value.
std::optional<std::string> readBlockSize(std::string_view value, int& blockSize) {
  // A refused value may already have been stored in blockSize, but the caller then exits with the
  // usage code.
  if (!parseNumber(value, blockSize) || blockSize < 1 || blockSize > 65536) {
    return "bad block size (1..65536): " + std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> readFormat(std::string_view value, OutputFormat& format) {
  if (value == "float") {
    format = OutputFormat::Float32;
  } else if (value == "pcm16") {
    format = OutputFormat::Pcm16;
  } else {
    return "bad format (float or pcm16): " + std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> readTempo(std::string_view value, double& tempo) {
  // The range test is negated so that a NaN, which from_chars can parse from "nan" and which fails
  // every comparison, is refused as well.
  if (!parseNumber(value, tempo) || !(tempo >= 1.0 && tempo <= 999.0)) {
    return "bad tempo (1..999): " + std::string(value);
  }
  return std::nullopt;
}

// Any integer is accepted here, negative ones included; runProcess checks it against the plug-in's
// program count.
std::optional<std::string> readProgram(std::string_view value, std::optional<int>& program) {
  int number = 0;
  if (!parseNumber(value, number)) return "bad program number: " + std::string(value);
  program = number;
  return std::nullopt;
}

// "I=V": parameter I set to V, a normalised value in 0..1.
std::optional<std::string> readParameter(std::string_view value,
                                         std::vector<std::pair<int, float>>& parameters) {
  // Splits at the first '=' and both halves must parse in full: "3=0.5" gives (3, 0.5), while "3",
  // "=0.5" and "3=1.5" are refused. The index is not range-checked here, and the negated test also
  // refuses a NaN value.
  const size_t equals = value.find('=');
  int index = 0;
  float parameter = 0.0f;
  if (equals == std::string_view::npos || !parseNumber(value.substr(0, equals), index) ||
      !parseNumber(value.substr(equals + 1), parameter) ||
      !(parameter >= 0.0f && parameter <= 1.0f)) {
    return "bad parameter setting (want I=V with V in 0..1): " + std::string(value);
  }
  parameters.emplace_back(index, parameter);
  return std::nullopt;
}

int runProcessCommand(int argc, char** argv) {
  // Plug-in, input and output sit at fixed places, argv[2] to argv[4]; every option after them
  // takes a value.
  if (argc < 5) return usageError("process needs " VEMO_HOST_PLUGIN_FILE " IN.wav OUT.wav");
  ProcessOptions options;
  options.pluginPath = argv[2];
  options.inputPath = argv[3];
  options.outputPath = argv[4];
  for (int i = 5; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return usageError("missing value after " + std::string(option));
    // ++i consumes the value, so the loop's own ++i lands on the next option.
    const std::string_view value = argv[++i];
    if (option == "--program") {
      if (auto bad = readProgram(value, options.program)) return usageError(*bad);
    } else if (option == "--param") {
      if (auto bad = readParameter(value, options.parameters)) return usageError(*bad);
    } else if (option == "--block") {
      if (auto bad = readBlockSize(value, options.blockSize)) return usageError(*bad);
    } else if (option == "--format") {
      if (auto bad = readFormat(value, options.format)) return usageError(*bad);
    } else if (option == "--tempo") {
      if (auto bad = readTempo(value, options.tempo)) return usageError(*bad);
    } else if (option == "--tail") {
      // Tail length must lie in 0..3600 seconds; the negated test also refuses NaN.
      if (!parseNumber(value, options.tailSeconds) ||
          !(options.tailSeconds >= 0.0 && options.tailSeconds <= 3600.0)) {
        return usageError("bad tail length (0..3600 seconds): " + std::string(value));
      }
    } else {
      return usageError("unknown option " + std::string(option));
    }
  }
  return runProcess(options, std::cout, std::cerr);
}

int runRenderCommand(int argc, char** argv) {
  // An option in the plug-in's place is refused, so something like --out is never taken as a
  // plug-in path.
  if (argc < 3 || std::string_view(argv[2]).starts_with("--")) {
    return usageError("render needs " VEMO_HOST_PLUGIN_FILE " first");
  }
  RenderOptions options;
  options.pluginPath = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string_view option = argv[i];
    // --all-outputs is the only render option without a value, so it is handled before a value is
    // taken.
    if (option == "--all-outputs") {
      options.allOutputs = true;
      continue;
    }
    if (i + 1 >= argc) return usageError("missing value after " + std::string(option));
    const std::string_view value = argv[++i];
    if (option == "--midi") {
      if (value.empty()) return usageError("empty MIDI file name after --midi");
      options.midiPath = value;
    } else if (option == "--out") {
      options.outputPath = value;
    } else if (option == "--program") {
      if (value.empty()) return usageError("empty program file name after --program");
      options.programPath = value;
    } else if (option == "--tempo") {
      // Parsed into a local so options.tempo is assigned only a good value.
      double tempo = 0.0;
      if (auto bad = readTempo(value, tempo)) return usageError(*bad);
      options.tempo = tempo;
    } else if (option == "--rate") {
      // Sample rate is parsed in place and must lie in 8000..768000 Hz.
      if (!parseNumber(value, options.sampleRate) || options.sampleRate < 8000 ||
          options.sampleRate > 768000) {
        return usageError("bad sample rate (8000..768000 Hz): " + std::string(value));
      }
    } else if (option == "--block") {
      if (auto bad = readBlockSize(value, options.blockSize)) return usageError(*bad);
    } else if (option == "--seconds") {
      double seconds = 0.0;
      // Zero, negative and NaN lengths are refused; the upper bound is kMaxRenderSeconds.
      if (!parseNumber(value, seconds) || !(seconds > 0.0 && seconds <= kMaxRenderSeconds)) {
        return usageError("bad length (more than 0, at most 3600 seconds): " + std::string(value));
      }
      options.seconds = seconds;
    } else if (option == "--bars") {
      int bars = 0;
      if (!parseNumber(value, bars) || bars < 1 || bars > kMaxRenderBars) {
        return usageError("bad number of bars (1.." + std::to_string(kMaxRenderBars) +
                          "): " + std::string(value));
      }
      options.bars = bars;
    } else if (option == "--format") {
      if (auto bad = readFormat(value, options.format)) return usageError(*bad);
    } else if (option == "--slot") {
      // The slot, slot-parameter and synth parsers return nothing on a bad value; each good one is
      // appended, so repeated options add up in the order given.
      const std::optional<SlotChoice> choice = parseSlotChoice(value);
      if (!choice)
        return usageError("bad slot choice (want send1|send2|insert1|insert2|instrument=PATH): " +
                          std::string(value));
      options.slots.push_back(*choice);
    } else if (option == "--slot-param") {
      const std::optional<SlotParameter> parameter = parseSlotParameter(value);
      if (!parameter) {
        return usageError("bad slot parameter (want SLOT:I=V with V in 0..1): " +
                          std::string(value));
      }
      options.slotParameters.push_back(*parameter);
    } else if (option == "--synth") {
      const std::optional<SynthTrack> synth = parseSynthTrack(value);
      if (!synth)
        return usageError("bad synth track (want T=MIX, T 1..16, MIX 0..1): " + std::string(value));
      options.synthTracks.push_back(*synth);
    } else {
      return usageError("unknown option " + std::string(option));
    }
  }
  // Checked only after all options are read, so --out may come anywhere, and --bars and --seconds
  // together are refused whatever their order.
  if (options.outputPath.empty()) return usageError("render needs --out OUT.wav");
  if (options.bars && options.seconds)
    return usageError("give the length with --bars or --seconds, not both");
  // Progress is shown only when stderr is a terminal, which keeps redirected logs free of it.
  options.showProgress = isatty(STDERR_FILENO) == 1;
  return runRender(options, std::cout, std::cerr);
}

// export-midi has no positional arguments: every argument is an option with a non-empty file name,
// and an option given twice keeps its last value.
int runExportMidiCommand(int argc, char** argv) {
  ExportMidiOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return usageError("missing value after " + std::string(option));
    const std::string_view value = argv[++i];
    if (value.empty()) return usageError("empty file name after " + std::string(option));
    if (option == "--program") {
      options.programPath = value;
    } else if (option == "--pattern-set") {
      options.patternSetPath = value;
    } else if (option == "--out") {
      options.outputPath = value;
    } else {
      return usageError("unknown option " + std::string(option));
    }
  }
  // --pattern-set is the only optional one; --program and --out must both have been given.
  if (options.programPath.empty()) return usageError("export-midi needs --program FILE.fxp");
  if (options.outputPath.empty()) return usageError("export-midi needs --out OUT.mid");
  return runExportMidi(options, std::cout, std::cerr);
}

// edit and screenshot share one parser: screenshot has a second positional, OUT.png, so its
// options start at argv[4] instead of argv[3]. An option only one of the two takes fails the
// screenshot test in its branch for the other and ends as "unknown option".
int runEditCommand(int argc, char** argv, bool screenshot) {
  const int first = screenshot ? 4 : 3;
  if (argc < first || std::string_view(argv[2]).starts_with("--")) {
    return usageError(screenshot ? "screenshot needs " VEMO_HOST_PLUGIN_FILE " OUT.png"
                                 : "edit needs " VEMO_HOST_PLUGIN_FILE " first");
  }
  EditOptions options;
  options.pluginPath = argv[2];
  if (screenshot) {
    options.screenshotPath = argv[3];
    options.device.clear();  // a picture: nothing to hear
  }
  for (int i = first; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--trace" && !screenshot) {
      options.trace = true;
      continue;
    }
    if (i + 1 >= argc) return usageError("missing value after " + std::string(option));
    const std::string_view value = argv[++i];
    if (option == "--program") {
      if (auto bad = readProgram(value, options.program)) return usageError(*bad);
    } else if (option == "--param") {
      if (auto bad = readParameter(value, options.parameters)) return usageError(*bad);
    } else if (option == "--seconds" && !screenshot) {
      if (!parseNumber(value, options.seconds) ||
          !(options.seconds > 0.0 && options.seconds <= 86400.0)) {
        return usageError("bad length (more than 0, at most 86400 seconds): " + std::string(value));
      }
    } else if (option == "--input" && !screenshot) {
      options.inputPath = value;
    } else if (option == "--device" && !screenshot) {
      // --device none gives the empty device, the same value screenshot sets.
      options.device = value == "none" ? "" : std::string(value);
    } else if (option == "--settle" && screenshot) {
      // Settle time must lie in 0..60000 ms.
      if (!parseNumber(value, options.settleMs) || options.settleMs < 0 ||
          options.settleMs > 60000) {
        return usageError("bad settle time (0..60000 ms): " + std::string(value));
      }
    } else {
      return usageError("unknown option " + std::string(option));
    }
  }
  return runEdit(options, std::cout, std::cerr);
}

int runCommand(int argc, char** argv) {
  if (argc < 2) return usageError("no command given");
  const std::string_view command = argv[1];
  // Help goes to stdout with exit 0, unlike usage errors, which go to stderr with exit 2.
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage << kEditUsage;
    return kExitOk;
  }
  if (command == "info") {
    if (argc != 3)
      return usageError("info needs exactly one " VEMO_HOST_PLUGIN_FILE " or PROGRAM.fxp");
    // info takes a program file or a plug-in; looksLikeFxFile decides which of the two describes
    // the argument.
    if (looksLikeFxFile(argv[2])) return describeProgramFile(argv[2], std::cout, std::cerr);
    return runInfo(argv[2], std::cout, std::cerr);
  }
  if (command == "process") return runProcessCommand(argc, argv);
  if (command == "render") return runRenderCommand(argc, argv);
  if (command == "export-midi") return runExportMidiCommand(argc, argv);
  if (command == "edit") return runEditCommand(argc, argv, false);
  if (command == "screenshot") return runEditCommand(argc, argv, true);
  return usageError("unknown command " + std::string(command));
}

}  // namespace

// Pointers refer to the buffers of the strings in arguments, so arguments must outlive runCommand;
// the trailing nullptr keeps argv[argc] null as usual. An argument that is not valid text ends
// with exit 2 before any command runs.
int main(int argc, char** argv) {
  // The arguments as UTF-8 text, the form every file name takes in our code.
  std::optional<std::vector<std::string>> arguments = vemo::os::commandLineArguments(argc, argv);
  if (!arguments) return usageError("an argument is not valid text");
  std::vector<char*> pointers;
  for (std::string& argument : *arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return runCommand(static_cast<int>(arguments->size()), pointers.data());
}
