// Writing pattern sets and pattern files.
#include "drum/files/pattern_fields.h"
#include "drum/files/pattern_files.h"

namespace vemo::drum {
namespace {

// This must match the reader's constant so that track t, written as note 36 + t, reloads into
// track t.
constexpr int kFirstTrackNote = 36;
constexpr int kExTracks = 8;

void writeRange(PatternLineWriter& line, const RandomRange& range) {
  line.integerPart(range.minimumCode);
  line.integerPart(range.maximumCode);
  line.integerPart(range.maximumFill);
}

// Every note of the pattern, step by step and track by track.
void writeNotes(PatternLineWriter& line, const PatternStore& store, int pattern, int tracks) {
  // Records are ordered step-major, then by track. The reader places each record by its own step
  // and note, so it does not rely on this order.
  for (int s = 0; s < kStepsPerPattern; ++s) {
    for (int t = 0; t < tracks; ++t) {
      const float velocity = store.velocity[t][pattern][s];
      // The negated comparison skips zero, negative and NaN velocities. Those steps get no record
      // and read back at their reset values.
      if (!(velocity > 0.0f)) continue;
      // The step is written as "%.4f" (e.g. "3.0000;"), which the reader truncates back to 3.
      line.fixed4(static_cast<float>(s));
      line.integer(kFirstTrackNote + t);
      line.fixed4(store.hold[t][pattern][s]);
      // The velocity is written as an integer, so any fraction is lost on reload.
      line.integerPart(velocity);
      line.fixed4(store.fill[t][pattern][s]);
    }
  }
}

void writeChannelLine(std::string& out, const PatternStore& store, int pattern) {
  // Writing T = tracksInUse satisfies the reader's rule that T may not exceed the tracks in use.
  const int tracks = store.tracksInUse();
  PatternLineWriter line(out);
  line.text("PATTERN_NOTES_CHANNEL");
  line.integer(tracks);
  line.integer(pattern);
  line.integer(store.length[pattern].load());
  // The chain flag is also written into pattern files, but readPattern ignores it.
  line.integer(store.inChain[pattern].load());
  for (int t = 0; t < tracks; ++t) writeRange(line, store.patternRange[t][pattern].load());
  writeNotes(line, store, pattern, tracks);
  line.endLine();
}

void writeExLine(std::string& out, const PatternStore& store, int pattern) {
  PatternLineWriter line(out);
  line.text("PATTERN_NOTES_EX");
  line.integer(pattern);
  line.integer(store.length[pattern].load());
  line.integer(store.inChain[pattern].load());
  // Ex lines always carry 8 triples and notes for tracks 0..7, matching the reader's fixed count.
  for (int t = 0; t < kExTracks; ++t) writeRange(line, store.patternRange[t][pattern].load());
  writeNotes(line, store, pattern, kExTracks);
  line.endLine();
}

void writeSettingsLine(std::string& out, const SequencerSettings& s) {
  PatternLineWriter line(out);
  line.text("STEPNUMBER_MODE");
  line.integer(kStepsPerPattern);
  // The reader maps 2 back to chain and 3 back to random.
  line.integer(s.playOrder.load() + 1);
  line.fixed4(static_cast<float>(s.swing.load()));
  line.fixed4(static_cast<float>(s.randomAuto.load()));
  line.fixed4(static_cast<float>(s.randomPerPattern.load()));
  line.fixed4(static_cast<float>(s.randomGraphShown.load()));
  const GraphRectangle& a = s.graph[kGraphA];
  const GraphRectangle& b = s.graph[kGraphB];
  // Edges are interleaved in the order the reader expects: both lefts, both rights, both tops,
  // both bottoms.
  line.fixed4(a.left);
  line.fixed4(b.left);
  line.fixed4(a.right);
  line.fixed4(b.right);
  line.fixed4(a.top);
  line.fixed4(b.top);
  line.fixed4(a.bottom);
  line.fixed4(b.bottom);
  line.fixed4(static_cast<float>(s.fillAttenuation.load()));
  // The reader drops everything after a line's last ";", so the carriage return is harmless.
  line.endLine();
}

}  // namespace

std::string writePatternSet(const PatternStore& store) {
  std::string out;
  writeSettingsLine(out, store.settings);
  // With exactly 8 tracks in use the set is written as ex lines; any other count uses channel
  // lines.
  const bool eightTracks = store.tracksInUse() == kExTracks;
  for (int p = 0; p < kPatternCount; ++p) {
    if (eightTracks) {
      writeExLine(out, store, p);
    } else {
      writeChannelLine(out, store, p);
    }
  }
  return out;
}

std::string writePattern(const PatternStore& store, int pattern) {
  std::string out;
  if (validPattern(pattern)) writeChannelLine(out, store, pattern);
  return out;
}

}  // namespace vemo::drum
