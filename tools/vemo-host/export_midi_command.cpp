/*
 * Turns a drum machine program file into a MIDI file by running a private drum machine instance
 * off-line. The program's plug-in id is checked, its chunk handed to setChunk, an optional pattern
 * set loaded, and the instance writes its MIDI export. The instance's services let it read only
 * the pattern-set file and find no user folders.
 */
#include "tools/vemo-host/export_midi_command.h"

#include <optional>
#include <vector>

#include "drum/engine/drum_services.h"
#include "drum/engine/vemo_drums.h"
#include "platform/os/clock.h"
#include "platform/os/file_reader.h"
#include "tools/vemo-host/plugin_loading.h"
#include "tools/vemo-host/program_file.h"

namespace vemo::host {
namespace {

// The instance's host callback: answers the version query with a fixed number and every other call
// with 0.
intptr_t answerVersion(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst::audioMasterVersion ? 2400 : 0;
}

// The drum machine reads only the pattern-set file: the program's samples
// play no part in the notes, so none is read.
class OneFileReader final : public os::FileReader {
 public:
  explicit OneFileReader(std::string path) : path_(std::move(path)) {}
  std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path,
                                                    size_t maxSize) const override {
    // Any path but the pattern set is refused, as is every path when no pattern set was given.
    if (path_.empty() || path != path_) return std::nullopt;
    return os::systemFileReader().readWholeFile(path, maxSize);
  }

 private:
  std::string path_;
};

}  // namespace

int runExportMidi(const ExportMidiOptions& options, std::ostream& out, std::ostream& err) {
  const ProgramFileRead read = readProgramFile(options.programPath);
  if (!read.ok()) {
    err << "vemo-host: the program file \"" << options.programPath << "\" " << read.error << "\n";
    return kExitFileError;
  }
  const ProgramFile& program = read.file;
  if (program.pluginId != drum::kStereoUniqueId && program.pluginId != drum::kMultiOutputUniqueId) {
    err << "vemo-host: the program file \"" << options.programPath
        << "\" is not a drum machine program (plug-in '" << uniqueIdText(program.pluginId)
        << "')\n";
    return kExitFileError;
  }

  // An instance without settings, application folder or instance list: it
  // reads nothing of the user's and saves nothing.
  const OneFileReader files(options.patternSetPath);
  drum::DrumServices services;
  services.files = &files;
  services.clock = &os::systemClock();
  // Every special-folder lookup finds nothing, so the instance has no folder to read settings from
  // or save to.
  services.folders =
      os::SpecialFolders([](const char*) -> std::optional<std::string> { return std::nullopt; });
  drum::VemoDrums drums(&answerVersion, std::move(services), drum::OutputMode::Stereo);

  // A writable copy, since setChunk takes a non-const pointer; a refused chunk ends the command
  // before any pattern set is read.
  std::vector<uint8_t> chunk(program.chunk().begin(), program.chunk().end());
  if (chunk.size() == 256 ||
      drums.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), true) != 1) {
    err << "vemo-host: the drum machine refused the program \"" << options.programPath
        << "\" (its state could not be read)\n";
    return kExitFileError;
  }
  if (!options.patternSetPath.empty() && !drums.loadPatternSet(options.patternSetPath)) {
    err << "vemo-host: cannot read the pattern set \"" << options.patternSetPath << "\"\n";
    return kExitFileError;
  }
  // These bytes serve only for the size printed below; the file on disk comes from exportMidi,
  // where non-zero means failure.
  const std::vector<uint8_t> file = drums.buildMidiFile();
  if (drums.exportMidi(options.outputPath) != 0) {
    err << "vemo-host: cannot write \"" << options.outputPath << "\"\n";
    return kExitFileError;
  }
  out << "wrote " << file.size() << " bytes of MIDI to \"" << options.outputPath << "\"\n";
  return kExitOk;
}

}  // namespace vemo::host
