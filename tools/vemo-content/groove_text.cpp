/*
 * Reads the .groove text into a Groove one line at a time, then checks the groove as a whole.
 * parse splits the text at newlines, cuts each line at '#', trims it and hands non-empty lines to
 * parseLine. parseLine dispatches on the first word to a setting handler, or, when the line starts
 * with a kit sound name, to parseRow for the pattern most recently opened by a "pattern" header.
 * The first error stops reading: fail keeps only that message, with its line number. finish runs
 * only when no line failed, and it checks names, used patterns, the start pattern, chain marks and
 * the play-order alignment last.
 */
#include "tools/vemo-content/groove_text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "tools/vemo-content/play_order.h"

namespace vemo::content {
namespace {

constexpr int kMaxFill = 8;
constexpr int kMaxTempo = 999;
constexpr int kMaxFader = 128;
constexpr int kLowestDensityCode = -1;
constexpr int kHighestDensityCode = 6;
constexpr size_t kMaxNameLength = 27;  // a program name field holds 27 bytes and a NUL

// Strips spaces, tabs and carriage returns at both ends, so CRLF lines lose their '\r'; all-blank
// text gives an empty view.
std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Splits on spaces and tabs only, skipping runs of them; "tempo  120" gives "tempo" and "120", and
// blank text gives no words.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    // For the last word find_first_of answers npos; min clamps it to the end of the text.
    const size_t end = std::min(text.find_first_of(" \t", at), text.size());
    result.push_back(text.substr(at, end - at));
    at = end;
  }
  return result;
}

// The leading '+' is taken off here because from_chars does not accept it; the whole text must be
// consumed, so "12x", "" and out-of-range values give nullopt.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest) {
    return std::nullopt;
  }
  return value;
}

std::optional<float> decimalNumber(std::string_view text, float lowest, float highest) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The negated range test also rejects NaN, since every comparison with NaN is false.
  if (error != std::errc() || end != text.data() + text.size() ||
      !(value >= lowest && value <= highest)) {
    return std::nullopt;
  }
  return value;
}

// Letters, digits, spaces, "-" and "_": a name that is a file name on every
// system and fits a program name field.
bool validName(std::string_view name) {
  // Size counts bytes, so 27 characters is the longest accepted name; inner spaces pass, outer
  // ones do not.
  if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.back() == ' ')
    return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_';
  });
}

// Maps one grid character to a step; a roll digit keeps the normal velocity and its second value
// is one less than the hit count, so '3' gives 2.
std::optional<GrooveStep> stepOf(char c) {
  switch (c) {
    case '.':
      return GrooveStep{0, 0};
    case 'g':
      return GrooveStep{40, 0};
    case 'o':
      return GrooveStep{72, 0};
    case 'x':
      return GrooveStep{100, 0};
    case 'X':
      return GrooveStep{127, 0};
    case '2':
      return GrooveStep{100, 1};
    case '3':
      return GrooveStep{100, 2};
    case '4':
      return GrooveStep{100, 3};
    default:
      return std::nullopt;
  }
}

// The track a row or setting names at the start of `text`, and the rest of
// the text after the name; the longest sound name wins ("Kick Deep" over
// "Kick").
std::optional<std::pair<int, std::string_view>> leadingTrack(std::string_view text) {
  std::optional<std::pair<int, std::string_view>> best;
  size_t bestLength = 0;
  for (int t = 0; t < kKitTracks; ++t) {
    const std::string_view sound = kTrackSounds[static_cast<size_t>(t)];
    // The sound must be followed by a space or tab, so "Kick" alone or "Kicks ..." is not a match;
    // a longer matching sound replaces a shorter one found earlier.
    if (text.size() > sound.size() && text.substr(0, sound.size()) == sound &&
        (text[sound.size()] == ' ' || text[sound.size()] == '\t') && sound.size() > bestLength) {
      // The rest is trimmed so the grid or the numbers begin at their first character.
      best = std::pair{t, trimmed(text.substr(sound.size()))};
      bestLength = sound.size();
    }
  }
  return best;
}

// Holds the result being built, the line counter for messages and the pattern that rows go to;
// result_ is moved out by parse, so one parser reads one text.
class GrooveParser {
 public:
  GrooveRead parse(std::string_view text) {
    size_t start = 0;
    // `<=` also visits the empty tail after a final newline; the loop ends at the first error.
    while (start <= text.size() && result_.error.empty()) {
      const size_t end = std::min(text.find('\n', start), text.size());
      ++lineNumber_;
      std::string_view line = text.substr(start, end - start);
      // Cutting at '#' before trimming means a '#' anywhere ends the line.
      line = trimmed(line.substr(0, line.find('#')));
      if (!line.empty()) parseLine(line);
      start = end + 1;
    }
    if (result_.error.empty()) finish();
    return std::move(result_);
  }

 private:
  // Only the first error is kept, so a handler that carries on after failing changes nothing.
  void fail(const std::string& message) {
    if (result_.error.empty())
      result_.error = "line " + std::to_string(lineNumber_) + ": " + message;
  }
  // Used by finish, where the problem belongs to the whole groove and has no line number.
  void failWhole(const std::string& message) {
    if (result_.error.empty()) result_.error = message;
  }

  void parseLine(std::string_view line) {
    const std::vector<std::string_view> parts = words(line);
    // parts is never empty here, because parse passes only non-empty trimmed lines.
    const std::string_view keyword = parts.front();
    // rest keeps inner spaces, so names such as "Closed Hat" survive.
    const std::string_view rest = trimmed(line.substr(keyword.size()));
    Groove& groove = result_.groove;
    if (keyword == "patterns") {
      setName(groove.patternSetName, rest);
    } else if (keyword == "program") {
      setName(groove.programName, rest);
    } else if (keyword == "kit") {
      // The kit must be one that findKit finds; a null answer is an error.
      if (findKit(rest) == nullptr)
        return fail("no factory kit named \"" + std::string(rest) + "\"");
      groove.kitName = rest;
    } else if (keyword == "tempo") {
      // setNumber needs exactly one word after the keyword, so "tempo 120 bpm" fails.
      setNumber(groove.tempo, parts, 1, kMaxTempo);
    } else if (keyword == "swing") {
      setNumber(groove.swing, parts, 0, kMaxFader);
    } else if (keyword == "fill-attenuation") {
      setNumber(groove.fillAttenuation, parts, 0, kMaxFader);
    } else if (keyword == "start") {
      int start = 0;
      // Written 1-based and stored 0-based: "start 3" selects index 2. A bad number leaves the
      // selection as it was.
      if (setNumber(start, parts, 1, kGroovePatterns)) groove.selectedPattern = start - 1;
    } else if (keyword == "order") {
      // The value must match one of the three words exactly, including case.
      if (rest == "loop") {
        groove.order = GrooveOrder::Loop;
      } else if (rest == "chain") {
        groove.order = GrooveOrder::Chain;
      } else if (rest == "random") {
        groove.order = GrooveOrder::Random;
      } else {
        fail("order is loop, chain or random");
      }
    } else if (keyword == "random-auto") {
      if (rest != "on" && rest != "off") return fail("random-auto is on or off");
      groove.randomAuto = rest == "on";
    } else if (keyword == "random") {
      parseRandom(rest);
    } else if (keyword == "level" || keyword == "tune") {
      parseChange(keyword, rest);
    } else if (keyword == "pattern") {
      parsePatternHeader(parts);
    } else if (const auto row = leadingTrack(line)) {
      parseRow(row->first, row->second);
    } else {
      fail("neither a setting nor a row of a known sound: \"" + std::string(line) + "\"");
    }
  }

  void setName(std::string& name, std::string_view value) {
    // A bad name leaves the old value; a later good line with the same keyword overwrites an
    // earlier one.
    if (!validName(value)) {
      return fail("a name is 1 to 27 letters, digits, spaces, \"-\" or \"_\": \"" +
                  std::string(value) + "\"");
    }
    name = value;
  }

  bool setNumber(int& value, const std::vector<std::string_view>& parts, int lowest, int highest) {
    const std::optional<int> number =
        parts.size() == 2 ? wholeNumber(parts[1], lowest, highest) : std::nullopt;
    if (!number) {
      // The message names the keyword itself, for example "tempo takes one whole number from 1 to
      // 999".
      fail(std::string(parts[0]) + " takes one whole number from " + std::to_string(lowest) +
           " to " + std::to_string(highest));
      return false;
    }
    value = *number;
    return true;
  }

  // "random TRACK MIN MAX FILL".
  void parseRandom(std::string_view rest) {
    const auto track = leadingTrack(rest);
    // Without a track the numbers stay empty, so the single message below covers both a missing
    // sound and bad numbers.
    const std::vector<std::string_view> numbers =
        track ? words(track->second) : std::vector<std::string_view>{};
    std::optional<int> minimum, maximum, fill;
    if (numbers.size() == 3) {
      minimum = wholeNumber(numbers[0], kLowestDensityCode, kHighestDensityCode);
      maximum = wholeNumber(numbers[1], kLowestDensityCode, kHighestDensityCode);
      fill = wholeNumber(numbers[2], 0, kMaxFill);
    }
    if (!minimum || !maximum || !fill) {
      return fail("random takes a sound, two density codes (-1..6) and a largest fill (0..8)");
    }
    // Each random line appends an entry, so the same track may appear more than once.
    result_.groove.random.push_back({track->first, *minimum, *maximum, *fill});
  }

  // "level TRACK DB" or "tune TRACK SEMITONES".
  void parseChange(std::string_view keyword, std::string_view rest) {
    const auto track = leadingTrack(rest);
    const bool level = keyword == "level";
    // The text after the sound must be one number only, so "level Kick -6 dB" fails.
    const std::optional<float> amount =
        track ? decimalNumber(track->second, level ? -60.0f : -24.0f, level ? 12.0f : 24.0f)
              : std::nullopt;
    if (!amount) {
      return fail(level ? "level takes a sound and a change in dB (-60..12)"
                        : "tune takes a sound and a change in semitones (-24..24)");
    }
    // Only one of the two amounts is set; the other keeps GrooveTrackChange's default.
    GrooveTrackChange change{track->first};
    (level ? change.levelDb : change.tune) = *amount;
    result_.groove.changes.push_back(change);
  }

  // "pattern N [chain]".
  void parsePatternHeader(const std::vector<std::string_view>& parts) {
    const std::optional<int> number =
        parts.size() >= 2 ? wholeNumber(parts[1], 1, kGroovePatterns) : std::nullopt;
    const bool chain = parts.size() == 3 && parts[2] == "chain";
    // "pattern 3" and "pattern 3 chain" pass; "pattern 3 loop" and headers of four or more words
    // fail.
    if (!number || parts.size() > 3 || (parts.size() == 3 && !chain)) {
      return fail("pattern takes a number from 1 to 16 and optionally \"chain\"");
    }
    GroovePattern& pattern = result_.groove.patterns[static_cast<size_t>(*number - 1)];
    // A repeated number is an error; its rows are never merged.
    if (pattern.used) return fail("pattern " + std::to_string(*number) + " is given twice");
    pattern.used = true;
    pattern.inChain = chain;
    // 0 means "no row yet": parseRow takes the first row's count as the length, and finish rejects
    // a pattern still at 0.
    pattern.length = 0;  // set by its first row
    // Later rows go to this pattern until the next header.
    current_ = *number - 1;
  }

  void parseRow(int track, std::string_view grid) {
    if (current_ < 0) return fail("a row before the first \"pattern\"");
    GroovePattern& pattern = result_.groove.patterns[static_cast<size_t>(current_)];
    std::vector<GrooveStep>& steps = pattern.steps[static_cast<size_t>(track)];
    // A track's steps start empty, so a non-empty vector means the track already has a row in this
    // pattern.
    if (!steps.empty())
      return fail(std::string(kTrackSounds[static_cast<size_t>(track)]) + " has two rows");
    for (const char c : grid) {
      // Separators are skipped: "X... x..." and "X...|x..." both give 8 steps.
      if (c == ' ' || c == '\t' || c == '|') continue;
      const std::optional<GrooveStep> step = stepOf(c);
      if (!step) return fail(std::string("unknown step \"") + c + "\" (use . g o x X 2 3 4)");
      steps.push_back(*step);
    }
    const int length = static_cast<int>(steps.size());
    // A grid made only of separators gives 0 steps and fails here.
    if (length < 1 || length > kGrooveMaxSteps) return fail("a row has 1 to 64 steps");
    // A first row of 16 steps sets the length to 16, so a later 12-step row fails below.
    if (pattern.length == 0) pattern.length = length;
    if (length != pattern.length) {
      return fail("this row has " + std::to_string(length) + " steps, the pattern's first row " +
                  std::to_string(pattern.length));
    }
  }

  // Each check returns at its first failure; alignment comes last so that it sees a complete
  // groove.
  void finish() {
    Groove& groove = result_.groove;
    if (groove.patternSetName.empty()) return failWhole("no \"patterns\" name");
    if (!groove.programName.empty() && groove.kitName.empty())
      return failWhole("a program needs a \"kit\"");
    for (int p = 0; p < kGroovePatterns; ++p) {
      GroovePattern& pattern = groove.patterns[static_cast<size_t>(p)];
      if (!pattern.used) {
        pattern = GroovePattern{};
      } else if (pattern.length == 0) {
        return failWhole("pattern " + std::to_string(p + 1) + " has no rows");
      }
    }
    // With no "start" line, the selection is the format's default of pattern 1, so a groove
    // without pattern 1 then fails here.
    if (!groove.patterns[static_cast<size_t>(groove.selectedPattern)].used) {
      return failWhole("the start pattern " + std::to_string(groove.selectedPattern + 1) +
                       " is not given");
    }
    // Loop order needs no chain marks; chain and random order need at least one marked pattern.
    if (groove.order != GrooveOrder::Loop &&
        std::none_of(groove.patterns.begin(), groove.patterns.end(),
                     [](const GroovePattern& pattern) { return pattern.inChain; })) {
      return failWhole("chain and random order need patterns marked \"chain\"");
    }
    if (const std::string misaligned = misalignedEntry(groove); !misaligned.empty())
      failWhole(misaligned);
  }

  GrooveRead result_;
  int lineNumber_ = 0;
  int current_ = -1;  // the pattern rows go to
};

}  // namespace

GrooveRead parseGroove(std::string_view text) { return GrooveParser().parse(text); }

}  // namespace vemo::content
