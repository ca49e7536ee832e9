// Reading pattern sets and pattern files, line by line.
#include <algorithm>
#include <string_view>

#include "drum/files/pattern_fields.h"
#include "drum/files/pattern_files.h"

namespace vemo::drum {
namespace {

// Each kind is matched against a line's first field. readPatternSet tests every kind, while
// readPattern tests only the channel, ex and end kinds, so settings and PATTERN_NOTES lines in a
// pattern file are ignored.
constexpr std::string_view kSettingsKind = "STEPNUMBER_MODE";
constexpr std::string_view kChannelKind = "PATTERN_NOTES_CHANNEL";
constexpr std::string_view kExKind = "PATTERN_NOTES_EX";
constexpr std::string_view kOldestKind = "PATTERN_NOTES";
constexpr std::string_view kEndKind = "PATTERNS";
constexpr std::string_view kEndWord = "END";

// A record's note minus this value is its track. For example, note 38 lands in track 2. The writer
// uses the same value, so a written file reloads into the same tracks.
constexpr int kFirstTrackNote = 36;
constexpr int kExTracks = 8;
// A range triple is min, max and fill. Old note records lack the fill (4 fields) and new ones
// carry it (5 fields).
constexpr size_t kRangeFields = 3;
constexpr size_t kOldRecordFields = 4;
constexpr size_t kRecordFields = 5;

// Field counts from which the settings line carries each group.
constexpr size_t kSettingsMinimum = 4;
// Counts include the kind field: kind, 64, order and swing make 4. Adding random auto, per
// pattern, graph shown and the 8 graph edges gives 15, and fill attenuation makes 16.
constexpr size_t kSettingsWithAuto = 5;
constexpr size_t kSettingsWithPerPattern = 6;
constexpr size_t kSettingsWithGraph = 15;
constexpr size_t kSettingsWithAttenuation = 16;

// Field counts a pattern line needs before it is read.
constexpr size_t kOldestMinimum = 4;
// Counts include the kind field. 28 is kind, pattern, length and chain (4) plus 8 triples (24),
// which is exactly where an ex line's notes start.
constexpr size_t kChannelMinimum = 6;
constexpr size_t kExMinimum = 5;
constexpr size_t kExPatternFileMinimum = 28;

// For example, 0 or -5 gives the default length and 100 is held to kStepsPerPattern, so a damaged
// field, which parses as 0, never makes a zero-length pattern.
int lengthFromFile(int32_t value) {
  if (value < 1) return kDefaultPatternLength;
  return std::min<int32_t>(value, kStepsPerPattern);
}

// The value is truncated before it is clamped. For example, -3.9 becomes -3 and then 0.
int faderFromFile(double value) { return std::clamp(truncateToInt(value), 0, kFaderSteps); }

// Non-finite values already parse as 0, so the clamp only has to handle finite numbers.
float fractionFromFile(double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); }

// A pattern file's lines all land in one pattern, without its chain flag.
struct Target {
  // When a target is given, it overrides the pattern index named in the line.
  int pattern = 0;
};

// The random-range triples a line announces, as far as it carries them
// whole, into tracks 0..announced-1 of the target pattern.
void readRanges(PatternStore& store, PatternFields& fields, int pattern, int announced) {
  // Only complete triples are read. For example, 7 unread fields hold 2 whole triples, so with 3
  // announced, track 2 keeps its reset range and the trailing field is left unread.
  const size_t whole = (fields.count() - fields.index()) / kRangeFields;
  const int carried = static_cast<int>(std::min<size_t>(static_cast<size_t>(announced), whole));
  for (int t = 0; t < carried; ++t) {
    RandomRange range;
    // The codes are read as integers and stored as floats. Tracks from `carried` on are never
    // touched.
    range.minimumCode = static_cast<float>(fields.nextInt());
    range.maximumCode = static_cast<float>(fields.nextInt());
    range.maximumFill = static_cast<float>(fields.nextInt());
    store.patternRange[t][pattern].store(range);
  }
}

// The note records from the current field on.
void readNotes(PatternStore& store, PatternFields& fields, int pattern, size_t recordFields) {
  // A trailing partial record is ignored. For example, 12 remaining fields with 5-field records
  // give 2 records, and the last 2 fields are left unread.
  const size_t records = (fields.count() - fields.index()) / recordFields;
  for (size_t r = 0; r < records; ++r) {
    // Steps are written as "%.4f" (such as "3.0000"), so they are read as floats and truncated.
    const int32_t step = truncateToInt(fields.nextFloat());
    const int32_t note = fields.nextInt();
    const double hold = fields.nextFloat();
    const int32_t velocity = fields.nextInt();
    const double fill = recordFields == kRecordFields ? fields.nextFloat() : 0.0;
    // The subtraction is done in 64 bits so that a note near the bottom of the 32-bit range cannot
    // overflow.
    const int64_t track = static_cast<int64_t>(note) - kFirstTrackNote;
    // The record's fields were already consumed before this check, so a skipped record (bad step,
    // note below 36, or track beyond those in use) leaves the following records aligned.
    if (!validStep(step) || track < 0 || track >= store.tracksInUse()) continue;
    const int t = static_cast<int>(track);
    // Velocity, hold and fill are stored as read, with no clamping.
    store.velocity[t][pattern][step] = static_cast<float>(velocity);
    store.hold[t][pattern][step] = static_cast<float>(hold);
    store.fill[t][pattern][step] = static_cast<float>(fill);
  }
}

// Pattern index, length and chain flag from the current field on. False
// when the line names no pattern 0..15 and is skipped.
bool readPatternHeader(PatternStore& store, PatternFields& fields, const Target* target,
                       int& pattern) {
  // The named index is always read, even when a target overrides it, so that the length and chain
  // fields follow in place.
  const int32_t named = fields.nextInt();
  pattern = target != nullptr ? target->pattern : named;
  if (!validPattern(pattern)) return false;
  // The length is stored for both sets and pattern files.
  store.length[pattern] = lengthFromFile(fields.nextInt());
  const int32_t inChain = fields.nextInt();
  // A pattern file consumes its chain field but leaves the target's chain flag as it was.
  if (target == nullptr) store.inChain[pattern] = inChain;
  return true;
}

// newFormat becomes true only when the line carries the random graph. Later PATTERN_NOTES and
// PATTERN_NOTES_EX lines of the set then read 5-field records.
void readSettingsLine(PatternStore& store, PatternFields& fields, bool& newFormat) {
  if (fields.count() < kSettingsMinimum) return;
  SequencerSettings& s = store.settings;
  // The steps-per-pattern field is skipped, not checked.
  fields.skip(1);  // steps per pattern: always 64
  const int32_t order = fields.nextInt();
  // The writer stores playOrder + 1. Here 2 maps to chain, 3 maps to random, and anything else
  // (including 1, 0 or a bad field) maps to loop.
  s.playOrder = order == 2 ? kPlayChain : order == 3 ? kPlayRandom : kPlayLoop;
  s.swing = faderFromFile(fields.nextFloat());
  // Each later group is read only when the line's field count reaches it, so a shorter, older
  // settings line leaves those settings at their reset values.
  if (fields.count() >= kSettingsWithAuto) s.randomAuto = truncateToInt(fields.nextFloat());
  if (fields.count() >= kSettingsWithPerPattern) {
    s.randomPerPattern = truncateToInt(fields.nextFloat());
  }
  if (fields.count() >= kSettingsWithGraph) {
    s.randomGraphShown = truncateToInt(fields.nextFloat());
    // Interleaved: both lefts, both rights, both tops, both bottoms.
    for (int edge = 0; edge < 4; ++edge) {
      // For each edge, every rectangle in s.graph is read in turn, which follows the file's
      // interleaved order.
      for (GraphRectangle& r : s.graph) {
        Relaxed<float>* edges[4] = {&r.left, &r.right, &r.top, &r.bottom};
        *edges[edge] = fractionFromFile(fields.nextFloat());
      }
    }
    // This flag is set here, after the graph is read, and not when fill attenuation is present.
    newFormat = true;
  }
  if (fields.count() >= kSettingsWithAttenuation) {
    s.fillAttenuation = faderFromFile(fields.nextFloat());
  }
}

// PATTERN_NOTES_CHANNEL: T, pattern, length, chain, T triples, notes.
void readChannelLine(PatternStore& store, PatternFields& fields, const Target* target) {
  // The line is checked for its minimum field count before T is read.
  if (fields.count() < kChannelMinimum) return;
  const int32_t tracks = fields.nextInt();
  // A negative T, or a T above the tracks in use, skips the whole line. This means a 16-track set
  // cannot load into fewer tracks.
  if (tracks < 0 || tracks > store.tracksInUse()) return;
  int pattern = 0;
  if (!readPatternHeader(store, fields, target, pattern)) return;
  readRanges(store, fields, pattern, tracks);
  // Notes start after kind, T, pattern, length and chain (5 fields) plus all T triples. For
  // example, T = 3 puts them at field 14. If any triple was missing, the index falls short and the
  // line's notes are skipped.
  const size_t notesStart = 5 + kRangeFields * static_cast<size_t>(tracks);
  // Channel lines always carry 5-field records, whatever newFormat says.
  if (fields.index() == notesStart) readNotes(store, fields, pattern, kRecordFields);
}

// PATTERN_NOTES_EX: pattern, length, chain, 8 triples, notes from field 28.
void readExLine(PatternStore& store, PatternFields& fields, const Target* target,
                size_t recordFields) {
  int pattern = 0;
  if (!readPatternHeader(store, fields, target, pattern)) return;
  // Ex lines always announce 8 triples, whatever the number of tracks in use.
  readRanges(store, fields, pattern, kExTracks);
  // Notes are read only when all 8 triples were present.
  if (fields.index() == kExPatternFileMinimum) readNotes(store, fields, pattern, recordFields);
}

// PATTERN_NOTES: pattern, length, chain, notes from field 4.
void readOldestLine(PatternStore& store, PatternFields& fields, size_t recordFields) {
  int pattern = 0;
  // Oldest lines are read only in sets, so the pattern index always comes from the line itself.
  if (!readPatternHeader(store, fields, nullptr, pattern)) return;
  readNotes(store, fields, pattern, recordFields);
}

bool isEndLine(std::string_view kind, PatternFields& fields) {
  // The second field is consumed only when the kind is PATTERNS. The count check made by the
  // caller guarantees that this second field exists.
  return kind == kEndKind && fields.next() == kEndWord;
}

}  // namespace

void readPatternSet(PatternStore& store, TrackRandomRanges& trackRanges,
                    std::span<const uint8_t> file) {
  // The store is reset first, so anything a file does not carry keeps its New Patterns value.
  newPatterns(store, trackRanges);
  // Ex and oldest lines that come before any settings line with the graph read 4-field records.
  bool newFormat = false;
  forEachLine(file, [&](std::string_view line) {
    PatternFields fields(line);
    // A line with fewer than 2 ";"-terminated fields, such as an empty line, is skipped.
    if (fields.count() < 2) return true;
    const std::string_view kind = fields.next();
    // The record size is fixed per line, so a settings line affects only the lines after it.
    const size_t recordFields = newFormat ? kRecordFields : kOldRecordFields;
    if (kind == kSettingsKind) {
      readSettingsLine(store, fields, newFormat);
    } else if (kind == kChannelKind) {
      readChannelLine(store, fields, nullptr);
    } else if (kind == kExKind) {
      if (fields.count() >= kExMinimum) readExLine(store, fields, nullptr, recordFields);
    } else if (kind == kOldestKind) {
      if (fields.count() >= kOldestMinimum) readOldestLine(store, fields, recordFields);
    } else if (isEndLine(kind, fields)) {
      // Returning false stops forEachLine, so lines after the end line are never read.
      return false;
    }
    return true;
  });
}

void readPattern(PatternStore& store, int pattern, std::span<const uint8_t> file) {
  // An invalid pattern index returns before the reset, so the store stays untouched.
  if (!validPattern(pattern)) return;
  resetPattern(store, pattern);
  const Target target{pattern};
  forEachLine(file, [&](std::string_view line) {
    PatternFields fields(line);
    if (fields.count() < 2) return true;
    const std::string_view kind = fields.next();
    if (kind == kChannelKind) {
      readChannelLine(store, fields, &target);
    } else if (kind == kExKind) {
      // In a pattern file, an ex line needs all 8 triples and always reads 5-field records, unlike
      // in a set.
      if (fields.count() >= kExPatternFileMinimum) {
        readExLine(store, fields, &target, kRecordFields);
      }
    } else if (isEndLine(kind, fields)) {
      return false;
    }
    return true;
  });
}

}  // namespace vemo::drum
