/*
 * Builds the factory content folder. Every groove file is read and checked before anything is
 * written; then the four subfolders, the synthesized samples and each factory kit are written,
 * followed by a pattern set and an optional program per groove. One heap PatternStore is reset and
 * refilled for each groove, and that same store feeds both the .ptn writer and the program chunk.
 * Each written path is appended to the report. The first failure sets report.error and returns,
 * and files already written stay on disk.
 */
#include "tools/vemo-content/content_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <system_error>

#include "drum/engine/vemo_drums.h"
#include "drum/files/output_file.h"
#include "drum/files/pattern_files.h"
#include "drum/files/program_file.h"
#include "tools/vemo-content/content_build.h"
#include "tools/vemo-content/groove_text.h"
#include "tools/vemo-content/play_order.h"
#include "tools/vemo-kitgen/drum_kit.h"
#include "tools/vemo-kitgen/kit_folder.h"

namespace vemo::content {
namespace {

namespace fs = std::filesystem;

// Largest groove file read.
constexpr std::uintmax_t kMaxGrooveFileSize = 1 << 20;

// A parsed groove kept together with the file it came from.
struct NamedGroove {
  fs::path source;
  Groove groove;
};

// All groove files, read and checked, or the first error.
std::vector<NamedGroove> readGrooves(const fs::path& folder, std::string& error) {
  std::vector<fs::path> paths;
  std::error_code code;
  // Non-regular entries and other extensions are skipped. A listing error ends the loop through
  // the error code and is reported just below.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
    if (entry.is_regular_file(code) && entry.path().extension() == ".groove")
      paths.push_back(entry.path());
  }
  if (code) {
    error = "cannot list the groove folder " + folder.string() + ": " + code.message();
    return {};
  }
  if (paths.empty()) {
    error = "no .groove files in " + folder.string();
    return {};
  }
  // Sorting fixes the processing order. When two files clash on a name, the later one in name
  // order is the one reported.
  std::sort(paths.begin(), paths.end());
  std::vector<NamedGroove> grooves;
  std::set<std::string> patternSets, programs;
  for (const fs::path& path : paths) {
    // The size is checked before reading: a file over 1 << 20 bytes fails here, and so does a file
    // whose size cannot be obtained.
    if (fs::file_size(path, code) > kMaxGrooveFileSize || code) {
      error = path.string() + ": unreadable or larger than 1 MB";
      return {};
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching end of file is the normal way this read ends; any other bad stream state counts as
    // a failed read.
    if (!in.good() && !in.eof()) {
      error = path.string() + ": cannot be read";
      return {};
    }
    GrooveRead read = parseGroove(text);
    if (!read.ok()) {
      error = path.string() + ": " + read.error;
      return {};
    }
    // Pattern set names must be unique across all files, and so must program names. An empty
    // program name means no program and is never checked. The program name is only inserted once
    // the pattern set name has passed.
    if (!patternSets.insert(read.groove.patternSetName).second ||
        (!read.groove.programName.empty() && !programs.insert(read.groove.programName).second)) {
      error = path.string() +
              ": another groove file already writes a pattern set or program of this name";
      return {};
    }
    grooves.push_back({path, std::move(read.groove)});
  }
  return grooves;
}

// create_directories reports no error for an existing folder. The is_directory check then catches
// a path that already exists as something other than a folder.
bool makeFolder(const fs::path& folder, std::string& error) {
  std::error_code code;
  fs::create_directories(folder, code);
  if (code || !fs::is_directory(folder, code)) {
    error = "cannot create the folder " + folder.string() + (code ? ": " + code.message() : "");
    return false;
  }
  return true;
}

// A path goes into the report only after its file was written.
bool writeFile(const fs::path& path, std::span<const uint8_t> bytes, ContentReport& report) {
  if (!drum::writeWholeFile(path.string(), bytes)) {
    report.error = "cannot write " + path.string();
    return false;
  }
  report.written.push_back(path);
  return true;
}

// The span points into the string and is valid only while that string lives; here it is used
// within the same full expression as the string.
std::span<const uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// "House: 124 BPM, swing 12, patterns 2 3 4 1 ..." for the report.
std::string describeProgram(const Groove& groove) {
  std::string line = groove.programName + ": " + std::to_string(groove.tempo) + " BPM";
  if (groove.swing != 0) line += ", swing " + std::to_string(groove.swing);
  if (groove.order == GrooveOrder::Random) return line + ", patterns in random order";
  line += groove.order == GrooveOrder::Loop ? ", loops pattern" : ", plays patterns";
  const std::vector<PatternEntry> entries = playSequence(groove, 64 * 16);
  std::set<int> seen;
  for (const PatternEntry& entry : entries) {
    if (!seen.insert(entry.pattern).second) break;
    line += ' ';
    line += std::to_string(entry.pattern + 1);
  }
  return line;
}

}  // namespace

// Nothing is written until every groove has been read and checked, so a bad groove file leaves the
// output folder untouched.
ContentReport writeFactoryContent(const fs::path& grooveFolder, const fs::path& output) {
  ContentReport report;
  const std::vector<NamedGroove> grooves = readGrooves(grooveFolder, report.error);
  if (!report.ok()) return report;
  for (const char* folder : {"Samples", "Drum Kits", "Programs", "Patterns"}) {
    if (!makeFolder(output / folder, report.error)) return report;
  }

  const kitgen::KitFolderResult samples =
      kitgen::writeKitFolder(output / "Samples", kitgen::renderKit());
  // The sample paths are appended before the check, so the report also lists samples written
  // before a sample failure.
  report.written.insert(report.written.end(), samples.written.begin(), samples.written.end());
  if (!samples.ok()) {
    report.error = samples.error;
    return report;
  }

  // Both factory kits are written whether or not any groove uses them.
  for (const KitDesign& design : kFactoryKits) {
    const std::vector<uint8_t> kit = drum::writeKitFile(buildKit(design));
    if (!writeFile(output / "Drum Kits" / (std::string(design.name) + ".drs"), kit, report))
      return report;
  }

  // The store is large; one on the heap serves every groove.
  auto store = std::make_unique<drum::PatternStore>();
  // Set once here. fillPatternStore relies on 12 tracks being in use, and resetSequencerState is
  // not shown to change this count.
  store->trackCount = kKitTracks;
  drum::TrackRandomRangeTable trackRanges;
  for (const NamedGroove& named : grooves) {
    const Groove& groove = named.groove;
    // The store is reset before each groove so no steps, ranges or settings carry over from the
    // previous one.
    drum::resetSequencerState(*store, trackRanges);
    fillPatternStore(groove, *store, trackRanges);
    const std::string patternSet = drum::writePatternSet(*store);
    if (!writeFile(output / "Patterns" / (groove.patternSetName + ".ptn"), bytesOf(patternSet),
                   report)) {
      return report;
    }
    // A groove without a program name produces only its pattern set.
    if (groove.programName.empty()) continue;
    const std::vector<uint8_t> chunk =
        drum::writeProgramChunk(buildProgramChunk(*store, programKit(groove)));
    const std::vector<uint8_t> program =
        drum::writeProgramFile(chunk, drum::kStereoUniqueId, groove.programName);
    if (!writeFile(output / "Programs" / (groove.programName + ".fxp"), program, report))
      return report;
    // The report line is added only once the program file has been written.
    report.programs.push_back(describeProgram(groove));
  }
  return report;
}

}  // namespace vemo::content
