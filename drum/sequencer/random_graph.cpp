#include "drum/sequencer/random_graph.h"

#include <algorithm>
#include <cmath>

#include "drum/sequencer/random_layer.h"

namespace vemo::drum {
namespace {

// A rectangle whose bottom edge is above this has no height: it covers no track.
constexpr float kEmptyBottom = 0.02f;
constexpr double kBandScale = 0.95;
// The right edge of the graph is code 6.5, so the last code gets a full cell.
constexpr float kCodesAcross = 6.5f;

// The integer part of fraction × T × 0.95 within -1..T (a fraction that is
// not a number counts as 0).
int trackAt(float fraction, int trackCount) {
  const double value = std::isfinite(fraction) ? static_cast<double>(fraction) : 0.0;
  const double position = value * trackCount * kBandScale;
  return static_cast<int>(std::clamp(position, -1.0, static_cast<double>(trackCount)));
}

bool inBand(int track, const TrackBand& band) { return track >= band.first && track <= band.last; }

}  // namespace

TrackBand graphBand(float top, float bottom, int trackCount) {
  return {trackAt(top, trackCount), trackAt(bottom, trackCount)};
}

void applyRandomGraph(PatternStore& store, TrackRandomRanges& trackRanges, int edited,
                      CrtRandom& random) {
  if (edited != kGraphA && edited != kGraphB) return;
  const GraphRectangle& e = store.settings.graph[edited];
  const GraphRectangle& o = store.settings.graph[edited == kGraphA ? kGraphB : kGraphA];
  const float eBottom = e.bottom;
  if (!(eBottom >= kEmptyBottom)) return;
  const int tracks = store.tracksInUse();

  // The other rectangle's band is left alone.
  const float oBottom = o.bottom;
  const TrackBand kept = oBottom >= kEmptyBottom ? graphBand(o.top, oBottom, tracks) : TrackBand{};

  for (int t = 0; t < tracks; ++t) {
    if (inBand(t, kept)) continue;
    RandomRange range = store.activeRange(t, trackRanges);
    range.minimumCode = -1.0f;
    range.maximumCode = -1.0f;
    store.setActiveRange(t, range, trackRanges);
    for (RandomNote& note : store.randomLayer[t]) note.active = 0;
  }

  const TrackBand band = graphBand(e.top, eBottom, tracks);
  // Codes are kept as fractions; the generator reads their integer parts.
  const float minimumCode = e.left * kCodesAcross;
  const float maximumCode = e.right * kCodesAcross;
  for (int t = std::max(band.first, 0); t <= std::min(band.last, tracks - 1); ++t) {
    if (inBand(t, kept)) continue;
    RandomRange range = store.activeRange(t, trackRanges);
    range.minimumCode = minimumCode;
    range.maximumCode = maximumCode;
    store.setActiveRange(t, range, trackRanges);
    randomizeTrack(store, trackRanges, t, random);
  }
}

}  // namespace vemo::drum
