// Pattern-set and pattern files: the written bytes, round trips, the older
// line forms, the track-count rule, and damaged or hostile lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drum/files/pattern_fields.h"
#include "drum/files/pattern_files.h"

namespace vemo::drum {
namespace {

// Views the string's characters as bytes without copying, so the string must outlive the span.
std::span<const uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Holds a heap-allocated pattern store and its random range table. The track count is set before
// resetSequencerState runs.
struct Patterns {
  explicit Patterns(int tracks = 12) {
    store->trackCount = tracks;
    resetSequencerState(*store, ranges);
  }
  void note(int track, int pattern, int step, float velocity, float hold = 1.0f,
            float fill = 0.0f) {
    store->velocity[track][pattern][step] = velocity;
    store->hold[track][pattern][step] = hold;
    store->fill[track][pattern][step] = fill;
  }
  void readSet(const std::string& text) { readPatternSet(*store, ranges, bytes(text)); }

  std::unique_ptr<PatternStore> store = std::make_unique<PatternStore>();
  TrackRandomRangeTable ranges;
};

// Every field of the store that files carry, for the tracks in use.
void expectSameFileContents(const PatternStore& a, const PatternStore& b) {
  for (int p = 0; p < kPatternCount; ++p) {
    EXPECT_EQ(a.length[p].load(), b.length[p].load()) << p;
    EXPECT_EQ(a.inChain[p].load(), b.inChain[p].load()) << p;
    for (int t = 0; t < a.tracksInUse(); ++t) {
      EXPECT_EQ(a.patternRange[t][p].load(), b.patternRange[t][p].load()) << t << " " << p;
      for (int s = 0; s < kStepsPerPattern; ++s) {
        ASSERT_EQ(a.velocity[t][p][s].load(), b.velocity[t][p][s].load()) << t << p << s;
        // The hold and fill of an empty step need not survive a round trip, so they are compared
        // only where a note is present.
        if (a.velocity[t][p][s].load() == 0.0f) continue;
        EXPECT_EQ(a.hold[t][p][s].load(), b.hold[t][p][s].load());
        EXPECT_EQ(a.fill[t][p][s].load(), b.fill[t][p][s].load());
      }
    }
  }
  const SequencerSettings& x = a.settings;
  const SequencerSettings& y = b.settings;
  EXPECT_EQ(x.playOrder.load(), y.playOrder.load());
  EXPECT_EQ(x.swing.load(), y.swing.load());
  EXPECT_EQ(x.fillAttenuation.load(), y.fillAttenuation.load());
  EXPECT_EQ(x.randomAuto.load(), y.randomAuto.load());
  EXPECT_EQ(x.randomPerPattern.load(), y.randomPerPattern.load());
  EXPECT_EQ(x.randomGraphShown.load(), y.randomGraphShown.load());
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(x.graph[r].left.load(), y.graph[r].left.load());
    EXPECT_EQ(x.graph[r].right.load(), y.graph[r].right.load());
    EXPECT_EQ(x.graph[r].top.load(), y.graph[r].top.load());
    EXPECT_EQ(x.graph[r].bottom.load(), y.graph[r].bottom.load());
  }
}

void fillWithMusic(Patterns& set) {
  PatternStore& s = *set.store;
  for (int p = 0; p < kPatternCount; ++p) {
    // Lengths cover 1 to 64: p = 0 gives 1, and p = 9 gives 1 + 63 = 64.
    s.length[p] = 1 + (p * 7) % 64;
    s.inChain[p] = p % 3 == 0 ? 1 : 0;
    for (int t = 0; t < s.tracksInUse(); ++t) {
      s.patternRange[t][p].store({static_cast<float>((t + p) % 8 - 1),
                                  static_cast<float>((t * p) % 7), static_cast<float>(p % 4)});
      // Notes start at step (t + p) % 5 and advance by 3 to 6 steps. The velocity 1 + (…) % 127 is
      // never 0, so every note is written, with holds from 0.25 to 4 and fills from 0 to 3.
      for (int step = (t + p) % 5; step < kStepsPerPattern; step += 3 + t % 4) {
        set.note(t, p, step, static_cast<float>(1 + (step * 13 + t) % 127),
                 0.25f * static_cast<float>(1 + step % 16), static_cast<float>(step % 4));
      }
    }
  }
  SequencerSettings& settings = s.settings;
  // Every setting is moved off its default, so any field lost in writing or reading shows up.
  settings.playOrder = kPlayRandom;
  settings.swing = 42;
  settings.fillAttenuation = 100;
  settings.randomAuto = 1;
  settings.randomPerPattern = 1;
  settings.randomGraphShown = 1;
  settings.graph[kGraphA].left = 0.125f;
  settings.graph[kGraphA].right = 0.75f;
  settings.graph[kGraphA].top = 0.1f;
  settings.graph[kGraphA].bottom = 0.6f;
  settings.graph[kGraphB].left = 0.3f;
  settings.graph[kGraphB].right = 0.9f;
  settings.graph[kGraphB].top = 0.65f;
  settings.graph[kGraphB].bottom = 1.0f;
}

TEST(PatternFiles, ThePatternLineOfTheFormatsExampleByteForByte) {
  Patterns set;
  set.note(0, 0, 0, 100.0f);
  set.note(1, 0, 4, 80.0f);
  // A CHANNEL line holds track count 12, pattern 0, length 16 and chain 0, then twelve range
  // triples, then records of step, note, hold, velocity and fill.
  const std::string expected = "PATTERN_NOTES_CHANNEL;12;0;16;0;" + repeat("-1;-1;0;", 12) +
                               "0.0000;36;1.0000;100;0.0000;4.0000;37;1.0000;80;0.0000;\r\n";
  EXPECT_EQ(writePattern(*set.store, 0), expected);

  const std::string file = writePatternSet(*set.store);
  // A set starts with its settings line, whose last field is the default fill attenuation 64.
  EXPECT_EQ(file.substr(0, file.find('\n') + 1),
            "STEPNUMBER_MODE;64;2;0.0000;0.0000;0.0000;0.0000;0.0000;0.0000;0.0000;0.0000;"
            "0.0000;0.0000;0.0000;0.0000;64.0000;\r\n");
  EXPECT_NE(file.find("\r\n" + expected), std::string::npos);  // the line of pattern 0
  // Pattern 16 is past the last pattern, so it writes nothing.
  EXPECT_EQ(writePattern(*set.store, 16), "");
}

TEST(PatternFiles, SetsAndPatternsComeBackAsTheyWereWritten) {
  for (int tracks : {12, 8}) {
    SCOPED_TRACE(tracks);
    Patterns original(tracks);
    fillWithMusic(original);
    const std::string file = writePatternSet(*original.store);
    // A 12-track set writes no PATTERN_NOTES_EX line, and an 8-track set writes no
    // PATTERN_NOTES_CHANNEL line.
    EXPECT_EQ(file.find(tracks == 8 ? "PATTERN_NOTES_CHANNEL" : "PATTERN_NOTES_EX"),
              std::string::npos);

    Patterns copy(tracks);
    copy.readSet(file);
    expectSameFileContents(*original.store, *copy.store);
    // Writing the set that was read back gives the same text.
    EXPECT_EQ(writePatternSet(*copy.store), file);

    // One pattern into another slot: everything but the chain flag.
    const std::string single = writePattern(*original.store, 6);
    Patterns target(tracks);
    // The chain flag set here must survive the load.
    target.store->inChain[9] = 1;
    readPattern(*target.store, 9, bytes(single));
    EXPECT_EQ(target.store->length[9].load(), original.store->length[6].load());
    EXPECT_EQ(target.store->inChain[9].load(), 1);
    for (int t = 0; t < tracks; ++t) {
      EXPECT_EQ(target.store->patternRange[t][9].load(), original.store->patternRange[t][6].load());
      for (int s = 0; s < kStepsPerPattern; ++s) {
        ASSERT_EQ(target.store->velocity[t][9][s].load(), original.store->velocity[t][6][s].load());
      }
    }
  }
}

TEST(PatternFiles, OldSetsWithoutTheGraphSettingsHaveFourFieldNotes) {
  const std::string ranges = repeat("2;3;1;", 8);
  // These are four-field notes (step, note, hold, velocity) with no fill; the second is track 1 at
  // step 2, hold 0.5, velocity 90.
  const std::string exNotes = "0.0000;36;1.0000;100;2.0000;37;0.5000;90;";
  Patterns set;
  // A value away from the default shows that loading a set starts again from fresh patterns.
  set.store->settings.fillAttenuation = 10;
  // A six-field settings line gives play order 3, swing 32 and the two random flags. The
  // PATTERN_NOTES line carries no ranges: pattern 3, length 8, chain 0, then notes.
  set.readSet(
      "STEPNUMBER_MODE;64;3;32.0000;1.0000;1.0000;\r\n"
      "PATTERN_NOTES_EX;1;12;1;" +
      ranges + exNotes +
      "\r\n"
      "PATTERN_NOTES;3;8;0;0.0000;38;1.0000;70;5.0000;39;1.0000;60;\r\n");
  const PatternStore& s = *set.store;
  EXPECT_EQ(s.settings.playOrder.load(), kPlayRandom);
  EXPECT_EQ(s.settings.swing.load(), 32);
  EXPECT_EQ(s.settings.randomAuto.load(), 1);
  EXPECT_EQ(s.settings.randomPerPattern.load(), 1);
  EXPECT_EQ(s.settings.fillAttenuation.load(), 64);  // from "New Patterns"
  EXPECT_EQ(s.length[1].load(), 12);
  EXPECT_EQ(s.inChain[1].load(), 1);
  EXPECT_EQ(s.patternRange[7][1].load(), (RandomRange{2.0f, 3.0f, 1.0f}));
  EXPECT_EQ(s.velocity[0][1][0].load(), 100.0f);
  EXPECT_EQ(s.velocity[1][1][2].load(), 90.0f);
  EXPECT_EQ(s.hold[1][1][2].load(), 0.5f);
  // The four-field form has no fill, so the fill is 0.
  EXPECT_EQ(s.fill[1][1][2].load(), 0.0f);
  EXPECT_EQ(s.length[3].load(), 8);
  EXPECT_EQ(s.velocity[2][3][0].load(), 70.0f);
  EXPECT_EQ(s.velocity[3][3][5].load(), 60.0f);

  // From a settings line with the graph (15 fields) on, notes have a fill.
  Patterns newer;
  // Fifteen fields: the graph flag 1, then the graph values in A/B pairs, so 0.2 is B's left and
  // 0.7 is A's bottom.
  newer.readSet(
      "STEPNUMBER_MODE;64;1;0;0;0;1;0.1;0.2;0.3;0.4;0.5;0.6;0.7;0.8;\r\n"
      "PATTERN_NOTES_EX;1;12;1;" +
      ranges + "0.0000;36;1.0000;100;3.0000;\r\n");
  EXPECT_EQ(newer.store->settings.randomGraphShown.load(), 1);
  EXPECT_EQ(newer.store->settings.graph[kGraphB].left.load(), 0.2f);
  EXPECT_EQ(newer.store->settings.graph[kGraphA].bottom.load(), 0.7f);
  EXPECT_EQ(newer.store->settings.fillAttenuation.load(), 64);  // needs 16 fields
  EXPECT_EQ(newer.store->fill[0][1][0].load(), 3.0f);
}

TEST(PatternFiles, TwelveTrackLinesAreRefusedWithEightTracksInUse) {
  Patterns twelve(12);
  twelve.note(0, 2, 0, 100.0f);
  twelve.store->settings.swing = 20;
  const std::string file = writePatternSet(*twelve.store);
  Patterns eight(8);
  eight.note(0, 2, 5, 55.0f);
  // The eight-track store's own note at step 5 is cleared by the load, even though no pattern line
  // is taken.
  eight.readSet(file);
  EXPECT_EQ(eight.store->settings.swing.load(), 20);       // the settings line loads
  EXPECT_EQ(eight.store->velocity[0][2][0].load(), 0.0f);  // its patterns do not
  EXPECT_EQ(eight.store->velocity[0][2][5].load(), 0.0f);  // "New Patterns" ran

  Patterns eightWriter(8);
  eightWriter.note(7, 2, 3, 64.0f);
  Patterns twelveReader(12);
  // The other direction works: the 8-track form loads into a 12-track store.
  twelveReader.readSet(writePatternSet(*eightWriter.store));
  EXPECT_EQ(twelveReader.store->velocity[7][2][3].load(), 64.0f);
}

TEST(PatternFiles, APatternFileLandsInTheTargetPatternOnly) {
  Patterns source;
  source.note(4, 7, 9, 77.0f, 2.0f, 1.0f);
  source.store->length[7] = 24;
  const std::string line = writePattern(*source.store, 7);
  Patterns set;
  set.note(0, 2, 1, 50.0f);  // reset by the load
  set.note(0, 7, 1, 50.0f);
  set.store->randomLayer[0][3].active = 1;
  set.store->inChain[2] = 1;
  // Only the line written from pattern 7 is taken, and it lands in slot 2.
  readPattern(*set.store, 2,
              bytes("STEPNUMBER_MODE;64;3;99;\r\nPATTERN_NOTES;2;4;0;0;40;1;9;\r\n" + line));
  const PatternStore& s = *set.store;
  EXPECT_EQ(s.velocity[4][2][9].load(), 77.0f);
  EXPECT_EQ(s.fill[4][2][9].load(), 1.0f);
  EXPECT_EQ(s.length[2].load(), 24);
  EXPECT_EQ(s.inChain[2].load(), 1);
  // Slot 2 is cleared before the load, and the random layer entry is cleared with it.
  EXPECT_EQ(s.velocity[0][2][1].load(), 0.0f);
  EXPECT_EQ(s.randomLayer[0][3].active.load(), 0);
  EXPECT_EQ(s.velocity[0][7][1].load(), 50.0f);  // pattern 7 untouched
  EXPECT_EQ(s.velocity[4][7][9].load(), 0.0f);
  EXPECT_EQ(s.settings.playOrder.load(), kPlayChain);  // settings lines are ignored
  EXPECT_EQ(s.velocity[4][2][0].load(), 0.0f);         // so are PATTERN_NOTES lines
}

TEST(PatternFiles, LengthsOutsideOneTo64) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 1}, {"64", 64}, {"65", 64}, {"99999999999", 64}, {"0", 16}, {"-3", 16}, {"x", 16}};
  for (const auto& [field, length] : cases) {
    Patterns set;
    // A PATTERN_NOTES line with a length and a chain flag but no notes.
    set.readSet("PATTERN_NOTES;5;" + field + ";0;\r\n");
    EXPECT_EQ(set.store->length[5].load(), length) << field;
  }
}

TEST(PatternFiles, ALineWithFewerRangeTriplesThanItAnnouncesKeepsTheRestAndHasNoNotes) {
  Patterns set;
  // Announces 12 triples and carries 5 and a half: it is cut short.
  set.note(0, 3, 0, 100.0f);
  // Tracks 0 to 4 take 4;5;2, the half triple is dropped, and the cut-short line yields no notes.
  set.readSet("PATTERN_NOTES_CHANNEL;12;3;20;0;" + repeat("4;5;2;", 5) + "6;6;\r\n");
  for (int t = 0; t < 12; ++t) {
    const RandomRange expected = t < 5 ? RandomRange{4.0f, 5.0f, 2.0f} : RandomRange{};
    EXPECT_EQ(set.store->patternRange[t][3].load(), expected) << t;
  }
  // The note set earlier is gone, because the line cleared pattern 3 and supplied no notes.
  EXPECT_EQ(set.store->velocity[0][3][0].load(), 0.0f);
  EXPECT_EQ(set.store->length[3].load(), 20);

  Patterns ex;
  ex.readSet(
      "STEPNUMBER_MODE;64;1;0;0;0;0;0;0;0;0;0;0;0;0;64;\r\n"
      "PATTERN_NOTES_EX;4;16;0;1;2;3;\r\n");
  EXPECT_EQ(ex.store->patternRange[0][4].load(), (RandomRange{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(ex.store->patternRange[1][4].load(), RandomRange{});
}

TEST(PatternFiles, RecordsAndLinesThatAreSkipped) {
  const std::string prefix = "PATTERN_NOTES_CHANNEL;12;0;16;0;" + repeat("-1;-1;0;", 12);
  Patterns set;
  // Records go to the track whose note is 36 + track, and only steps 0 to 63 are taken.
  set.readSet(prefix +
              "64.0000;36;1.0000;100;0.0000;"                  // step 64
              "-1.0000;36;1.0000;100;0.0000;"                  // step -1
              "-0.5000;37;1.0000;90;0.0000;"                   // step 0 (integer part)
              "63.9000;38;1.0000;80;0.0000;"                   // step 63
              "5.0000;35;1.0000;100;0.0000;"                   // note 35: no track
              "5.0000;48;1.0000;100;0.0000;"                   // note 48: track 12, not in use
              "6.0000;39;1.0000;100;0.0000;\r\n"               // kept
              "PATTERN_NOTES_CHANNEL;12;16;16;1;\r\n"          // pattern 16
              "PATTERN_NOTES_CHANNEL;-1;1;16;1;\r\n"           // negative track count
              "PATTERN_NOTES;1;30;1;0.0000;36;1.0000;100\r\n"  // last field unterminated
              "PATTERNS;END;\r\n" +
              prefix + "9.0000;36;1.0000;100;0.0000;\r\n");
  const PatternStore& s = *set.store;
  EXPECT_EQ(s.velocity[1][0][0].load(), 90.0f);
  EXPECT_EQ(s.velocity[2][0][63].load(), 80.0f);
  EXPECT_EQ(s.velocity[3][0][6].load(), 100.0f);
  // Note 35 must not land on track 0, and note 48 must not land in slot 12; the sum checks both at
  // once.
  EXPECT_EQ(s.velocity[0][0][5].load() + s.velocity[12][0][5].load(), 0.0f);
  // The unterminated line still sets length 30 and chain 1.
  EXPECT_EQ(s.length[1].load(), 30);
  EXPECT_EQ(s.inChain[1].load(), 1);
  EXPECT_EQ(s.velocity[0][1][0].load(), 0.0f);  // the record lost its velocity field
  EXPECT_EQ(s.velocity[0][0][9].load(), 0.0f);  // after the end line
}

TEST(PatternFiles, HostileLinesLeaveTheStoreWithinItsInvariants) {
  // The settings values are unusable or far out of range. The CHANNEL line has an overflowing
  // length and chain flag, unusable ranges and record, and a 5000-digit field. The count
  // constructor keeps 25 characters of an EX line, including its NUL byte. Then come a line of
  // 100000 semicolons, NULs, a 70000-letter line with bare newlines, and an unterminated last
  // line.
  const std::string hostile =
      "STEPNUMBER_MODE;64;2;1e300;nan;inf;-7;5;-5;9e9;1;1;1;1;1;-900;\r\n"
      "PATTERN_NOTES_CHANNEL;12;2;-2147483649;99999999999999999999;" +
      repeat("nan;1e40;-1;", 12) + "1e30;36;nan;2147483648;inf;" + std::string(5000, '7') +
      ";37;1;1;1;\r\n" + std::string("PATTERN_NOTES_EX;3;\0;16;0;", 25) + std::string(100000, ';') +
      "\r\n" + "PATTERN_NOTES_EX;15;64;1;" + std::string(3, '\0') + "\n" + std::string(70000, 'x') +
      "\n;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;\n" +
      "PATTERN_NOTES;7;5";  // no line end, no terminator
  Patterns set;
  // Slot 12 lies past the 12 tracks in use, so nothing read may touch it.
  set.store->velocity[12][2][0] = 33.0f;  // a slot beyond the tracks in use
  set.readSet(hostile);
  const PatternStore& s = *set.store;
  EXPECT_EQ(s.settings.swing.load(), 0);  // 1e300 is no number: 0
  EXPECT_GE(s.settings.fillAttenuation.load(), 0);
  EXPECT_LE(s.settings.fillAttenuation.load(), 128);
  EXPECT_EQ(s.settings.graph[kGraphA].right.load(), 1.0f);  // 9e9 held to 1
  // The -5 is raised to 0.
  EXPECT_EQ(s.settings.graph[kGraphB].left.load(), 0.0f);
  for (int p = 0; p < kPatternCount; ++p) {
    EXPECT_GE(s.length[p].load(), 1);
    EXPECT_LE(s.length[p].load(), 64);
  }
  // The length field overflows int and falls back to 16.
  EXPECT_EQ(s.length[2].load(), 16);
  EXPECT_EQ(s.patternRange[0][2].load(), (RandomRange{0.0f, 1.0f, -1.0f}));  // nan;1e40;-1
  EXPECT_EQ(s.velocity[12][2][0].load(), 33.0f);
  // No line moves the selected pattern off 0.
  EXPECT_EQ(s.selectedPattern(), 0);
}

TEST(PatternFields, NumbersParseAsTheCLibraryDoesInTheCLocale) {
  // Leading spaces are skipped, and reading stops at the first character that cannot continue the
  // number.
  EXPECT_EQ(parseIntField("  42xyz"), 42);
  EXPECT_EQ(parseIntField("+7"), 7);
  EXPECT_EQ(parseIntField("-13.9"), -13);
  // Two signs make no number, so the result is 0.
  EXPECT_EQ(parseIntField("+-3"), 0);
  // Out-of-range values saturate at the int limits.
  EXPECT_EQ(parseIntField("99999999999"), 2147483647);
  EXPECT_EQ(parseIntField("-99999999999"), -2147483647 - 1);
  EXPECT_EQ(parseIntField(""), 0);
  EXPECT_EQ(parseFloatField(" 1.2500abc"), 1.25);
  EXPECT_EQ(parseFloatField("-.5"), -0.5);
  EXPECT_EQ(parseFloatField("+2e1"), 20.0);
  // Only a period is a decimal point, so reading stops at the comma.
  EXPECT_EQ(parseFloatField("1,5"), 1.0);  // a comma is no decimal point here
  // NaN and infinities read as 0.
  EXPECT_EQ(parseFloatField("nan"), 0.0);
  EXPECT_EQ(parseFloatField("-inf"), 0.0);
  // truncateToInt drops the fraction toward zero and saturates as parseIntField does.
  EXPECT_EQ(truncateToInt(-2.9), -2);
  EXPECT_EQ(truncateToInt(1e12), 2147483647);

  // A 600-digit second field, then text after the last ';' with no terminator.
  const std::string line = "a;" + std::string(600, '5') + ";c;tail";
  PatternFields fields(line);
  // Only terminated fields count, so "tail" is not a field.
  EXPECT_EQ(fields.count(), 3u);
  fields.next();
  // A field longer than kMaxFieldLength is cut to that length.
  EXPECT_EQ(fields.next().size(), kMaxFieldLength);
  EXPECT_EQ(fields.next(), "c");
  EXPECT_TRUE(fields.atEnd());
  // Reading past the end gives an empty field.
  EXPECT_EQ(fields.next(), "");
}

}  // namespace
}  // namespace vemo::drum
