// libFuzzer target: the pattern-set and pattern readers on arbitrary bytes.
// The first byte chooses the track count (8 or 12) and the target pattern of
// the pattern reader; the rest is the file. After every read the store must
// hold its invariants, slots beyond the tracks in use must be untouched, a
// pattern file must change no pattern but its target, and what the writer
// makes of the result must read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "drum/files/pattern_files.h"

namespace {

using namespace vemo::drum;

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr float kSentinel = -77.0f;

// Marks every slot beyond the tracks in use.
void markUnusedSlots(PatternStore& store, TrackRandomRanges& ranges) {
  for (int t = store.tracksInUse(); t < kPatternTrackSlots; ++t) {
    for (int p = 0; p < kPatternCount; ++p) {
      store.velocity[t][p][p] = kSentinel;
      store.patternRange[t][p].store({kSentinel, kSentinel, kSentinel});
    }
    store.randomLayer[t][t].velocity = kSentinel;
    ranges.set(t, {kSentinel, kSentinel, kSentinel});
  }
}

void checkStore(const PatternStore& store, const TrackRandomRanges& ranges) {
  const SequencerSettings& s = store.settings;
  require(s.selectedPattern.load() >= 0 && s.selectedPattern.load() < kPatternCount);
  require(s.playOrder.load() >= kPlayLoop && s.playOrder.load() <= kPlayRandom);
  require(s.swing.load() >= 0 && s.swing.load() <= kFaderSteps);
  require(s.fillAttenuation.load() >= 0 && s.fillAttenuation.load() <= kFaderSteps);
  for (const GraphRectangle& r : s.graph) {
    for (float edge : {r.left.load(), r.right.load(), r.top.load(), r.bottom.load()}) {
      require(edge >= 0.0f && edge <= 1.0f);
    }
  }
  for (int p = 0; p < kPatternCount; ++p) {
    require(store.length[p].load() >= 1 && store.length[p].load() <= kStepsPerPattern);
  }
  for (int t = store.tracksInUse(); t < kPatternTrackSlots; ++t) {
    for (int p = 0; p < kPatternCount; ++p) {
      require(store.velocity[t][p][p].load() == kSentinel);
      require(store.patternRange[t][p].load().maximumFill == kSentinel);
    }
    require(store.randomLayer[t][t].velocity.load() == kSentinel);
    require(ranges.get(t).minimumCode == kSentinel);
  }
}

std::span<const uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int tracks = (data[0] & 1) != 0 ? 8 : 12;
  const int target = (data[0] >> 1) & 15;
  const std::span<const std::uint8_t> file(data + 1, size - 1);

  // Built once (a store is large); the readers reset what they read into.
  static PatternStore* const store = new PatternStore;
  static PatternStore* const again = new PatternStore;
  static TrackRandomRangeTable ranges;
  static TrackRandomRangeTable againRanges;
  store->trackCount = tracks;
  markUnusedSlots(*store, ranges);

  readPatternSet(*store, ranges, file);
  checkStore(*store, ranges);

  // What the writer makes of it reads back to the same file.
  const std::string written = writePatternSet(*store);
  again->trackCount = tracks;
  readPatternSet(*again, againRanges, bytesOf(written));
  require(writePatternSet(*again) == written);

  // A pattern file changes its target pattern only.
  std::string before[kPatternCount];
  for (int p = 0; p < kPatternCount; ++p) before[p] = writePattern(*store, p);
  readPattern(*store, target, file);
  checkStore(*store, ranges);
  for (int p = 0; p < kPatternCount; ++p) {
    if (p != target) require(writePattern(*store, p) == before[p]);
  }
  return 0;
}
