// The .groove text: what a step grid and the settings read as, every
// refusal with its line, and the play order worked out by the sequencer's
// rules (the chain moves on at the first step; no pattern entered mid-way).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vemo-content/groove_text.h"
#include "tools/vemo-content/play_order.h"

namespace {

using namespace vemo::content;

// Track numbers the parser gives these sounds, used to index steps and to check random and level
// lines.
constexpr int kKick = 0;
constexpr int kSnare = 2;
constexpr int kKickDeep = 4;
constexpr int kClosedHat = 6;

// One text using every setting, comments, a CRLF line end, the bar separator in a row and two
// patterns must read back as each field below.
TEST(GrooveText, ReadsGridsSettingsAndKitChanges) {
  const GrooveRead read = parseGroove(
      "# a comment line\n"
      "patterns Test Set   # trailing comment\n"
      "program Test_Program-2\n"
      "kit PulsorRand\n"
      "tempo 97\n"
      "swing 32\r\n"
      "fill-attenuation 100\n"
      "order loop\n"
      "start 3\n"
      "random-auto on\n"
      "random Closed Hat 1 3 2\n"
      "level Kick Deep +1.5\n"
      "tune Snare -2\n"
      "\n"
      "pattern 3\n"
      "Kick        X.g. | o.x. 2.3. 4...\n"
      "Kick Deep   x... ....  .... ...X\n"
      "pattern 16 chain\n"
      "Snare       x.\n");
  ASSERT_TRUE(read.ok()) << read.error;
  const Groove& groove = read.groove;
  EXPECT_EQ(groove.patternSetName, "Test Set");
  EXPECT_EQ(groove.programName, "Test_Program-2");
  EXPECT_EQ(groove.kitName, "PulsorRand");
  EXPECT_EQ(groove.tempo, 97);
  EXPECT_EQ(groove.swing, 32);
  EXPECT_EQ(groove.fillAttenuation, 100);
  EXPECT_EQ(groove.order, GrooveOrder::Loop);
  // start is one-based in the text and zero-based in the groove: start 3 gives 2.
  EXPECT_EQ(groove.selectedPattern, 2);
  EXPECT_TRUE(groove.randomAuto);
  ASSERT_EQ(groove.random.size(), 1u);
  EXPECT_EQ(groove.random[0].track, kClosedHat);
  EXPECT_EQ(groove.random[0].minimumCode, 1);
  EXPECT_EQ(groove.random[0].maximumCode, 3);
  EXPECT_EQ(groove.random[0].maxFill, 2);
  ASSERT_EQ(groove.changes.size(), 2u);
  EXPECT_EQ(groove.changes[0].track, kKickDeep);  // the longer name wins over "Kick"
  EXPECT_FLOAT_EQ(groove.changes[0].levelDb, 1.5f);
  EXPECT_EQ(groove.changes[1].track, kSnare);
  EXPECT_FLOAT_EQ(groove.changes[1].tune, -2.0f);

  const GroovePattern& three = groove.patterns[2];
  EXPECT_TRUE(three.used);
  EXPECT_FALSE(three.inChain);
  EXPECT_EQ(three.length, 16);
  // Spaces and "|" in a row are skipped: X reads velocity 127, x 100, g 40, o 72, and 2, 3 and 4
  // read velocity 100 with fill 1, 2 and 3, while "." is an empty step.
  const std::vector<GrooveStep> kick = {{127, 0}, {}, {40, 0},  {}, {72, 0},  {}, {100, 0}, {},
                                        {100, 1}, {}, {100, 2}, {}, {100, 3}, {}, {},       {}};
  EXPECT_EQ(three.steps[kKick], kick);
  EXPECT_EQ(three.steps[kKickDeep][15], (GrooveStep{127, 0}));
  // A track with no row in a pattern has no steps at all, not sixteen empty ones.
  EXPECT_TRUE(three.steps[kSnare].empty());
  EXPECT_TRUE(groove.patterns[15].inChain);
  // A pattern's length is its row's step count: "x." gives 2.
  EXPECT_EQ(groove.patterns[15].length, 2);
  // A pattern number never given stays unused.
  EXPECT_FALSE(groove.patterns[0].used);
}

TEST(GrooveText, RefusesWithTheLineAndTheReason) {
  const std::string head = "patterns P\n";
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"pattern 1\nKick x...\n", "no \"patterns\" name"},
      {head + "program P\npattern 1\nKick x...\n", "a program needs a \"kit\""},
      {head + "kit Nonesuch\n", "line 2: no factory kit named \"Nonesuch\""},
      {head + "program ../../etc\n", "line 2: a name is 1 to 27"},
      {head + "patterns " + std::string(28, 'a') + "\n", "line 2: a name is 1 to 27"},
      {head + "tempo 0\n", "line 2: tempo takes one whole number from 1 to 999"},
      {head + "tempo 120.5\n", "line 2: tempo takes one whole number"},
      {head + "swing 129\n", "line 2: swing takes one whole number from 0 to 128"},
      {head + "start 17\n", "line 2: start takes one whole number from 1 to 16"},
      {head + "order sideways\n", "line 2: order is loop, chain or random"},
      {head + "random-auto yes\n", "line 2: random-auto is on or off"},
      {head + "random Kick 1 7 0\n", "line 2: random takes a sound"},
      {head + "random Kick 1 3\n", "line 2: random takes a sound"},
      {head + "random Bongo 1 3 0\n", "line 2: random takes a sound"},
      {head + "level Kick loud\n", "line 2: level takes a sound and a change in dB"},
      {head + "tune Snare 25\n", "line 2: tune takes a sound and a change in semitones"},
      {head + "pattern 0\n", "line 2: pattern takes a number from 1 to 16"},
      {head + "pattern 2 chained\n", "line 2: pattern takes a number"},
      {head + "pattern 1\nKick x...\npattern 1\n", "line 4: pattern 1 is given twice"},
      {head + "Kick x...\n", "line 2: a row before the first \"pattern\""},
      {head + "pattern 1\nKick x.y.\n", "line 3: unknown step \"y\""},
      {head + "pattern 1\nKick x...\nKick ..x.\n", "line 4: Kick has two rows"},
      {head + "pattern 1\nKick x...\nSnare x.......\n",
       "line 4: this row has 8 steps, the pattern's first row 4"},
      {head + "pattern 1\nKick " + std::string(65, '.') + "\n", "line 3: a row has 1 to 64 steps"},
      {head + "pattern 1\nKickx...\n", "line 3: neither a setting nor a row"},
      {head + "pattern 1\n", "pattern 1 has no rows"},
      {head + "start 2\npattern 1\nKick x...\n", "the start pattern 2 is not given"},
      {head + "pattern 1\nKick x...\n", "chain and random order need patterns marked \"chain\""},
      // From pattern 1 the chain plays 2 (16 steps), then 3 (32) from step 16.
      {head + "pattern 1 chain\nKick " + std::string(16, '.') + "\npattern 2 chain\nKick " +
           std::string(16, '.') + "\npattern 3 chain\nKick " + std::string(32, '.') + "\n",
       "pattern 3 (32 steps) would be entered at its step 17"},
      {head + "order random\npattern 1 chain\nKick " + std::string(16, '.') +
           "\npattern 2 chain\nKick " + std::string(32, '.') + "\n",
       "in random order every chained pattern needs the same length"},
  };
  for (const auto& c : cases) {
    const GrooveRead read = parseGroove(c.text);
    EXPECT_FALSE(read.ok()) << c.text;
    EXPECT_NE(read.error.find(c.error), std::string::npos) << c.text << "\ngave: " << read.error;
  }
}

// The patterns of the entries, turned to the one-based numbers the text uses.
std::vector<int> patternsOf(const std::vector<PatternEntry>& entries) {
  std::vector<int> patterns;
  for (const PatternEntry& entry : entries) patterns.push_back(entry.pattern + 1);
  return patterns;
}

// Checks the chain order with the step where a pattern begins, and loop order repeating the start
// pattern.
TEST(PlayOrder, FollowsTheSequencerAndItsBoundaries) {
  // Chain 1 (16 steps), 2 (32), 3 (16) from start pattern 1: the chain moves
  // on at the very first step, so 2 plays first and 1 closes the cycle; 2
  // begins on steps 0 and 64, both multiples of its length.
  const GrooveRead chain = parseGroove("patterns P\npattern 1 chain\nKick " + std::string(16, 'x') +
                                       "\npattern 2 chain\nKick " + std::string(32, 'x') +
                                       "\npattern 3 chain\nKick " + std::string(16, 'x') + "\n");
  ASSERT_TRUE(chain.ok()) << chain.error;
  const std::vector<PatternEntry> entries = playSequence(chain.groove, 128);
  EXPECT_EQ(patternsOf(entries), (std::vector<int>{2, 3, 1, 2, 3, 1}));
  // The fourth entry is the second play of pattern 2, one full cycle of 16 + 32 + 16 = 64 steps
  // in.
  EXPECT_EQ(entries[3].firstStep, 64);

  // Loop repeats the start pattern from the first step on.
  const GrooveRead loop = parseGroove(
      "patterns P\norder loop\nstart 2\npattern 1\nKick xxxx\npattern 2\nKick xxxxxxxx\n");
  ASSERT_TRUE(loop.ok()) << loop.error;
  // Sixteen steps of an eight-step pattern are two entries, both of pattern 2.
  EXPECT_EQ(patternsOf(playSequence(loop.groove, 16)), (std::vector<int>{2, 2}));
}

}  // namespace
