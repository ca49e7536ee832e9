#include "tools/vemo-content/factory_kit.h"

#include <algorithm>
#include <cmath>

#include "drum/files/program_paths.h"

namespace vemo::content {

const std::array<std::string_view, kKitTracks> kTrackSounds = {
    "Kick",        // 36 bass drum
    "Rim",         // 37 side stick
    "Snare",       // 38 snare
    "Clap",        // 39 hand clap
    "Kick Deep",   // 40
    "Tom Low",     // 41 low floor tom
    "Closed Hat",  // 42 closed hi-hat
    "Tom Mid",     // 43 high floor tom
    "Cowbell",     // 44
    "Tom High",    // 45 low tom
    "Open Hat",    // 46 open hi-hat
    "Cymbal",      // 47
};

namespace {

// Levels leave room for a full pattern to sum below full scale (the
// loudest bars of the factory programs peak near -3 dBFS); pans are
// from the listener's seat with the hats and high tom a little left and the
// floor tom and cymbal right, as a kit is usually heard.
constexpr KitDesign kDefaultKit = {
    "Default",
    {{
        {-6.0f, 0.0f, 0.0f, false},     // Kick
        {-14.0f, -0.15f, 0.0f, false},  // Rim
        {-8.0f, 0.05f, 0.0f, false},    // Snare
        {-10.0f, 0.1f, 0.0f, false},    // Clap
        {-7.0f, 0.0f, 0.0f, false},     // Kick Deep
        {-10.0f, 0.35f, 0.0f, false},   // Tom Low
        {-14.0f, -0.3f, 0.0f, true},    // Closed Hat
        {-10.0f, 0.05f, 0.0f, false},   // Tom Mid
        {-16.0f, 0.25f, 0.0f, false},   // Cowbell
        {-10.0f, -0.25f, 0.0f, false},  // Tom High
        {-16.0f, -0.3f, 0.0f, true},    // Open Hat
        {-17.0f, 0.35f, 0.0f, false},   // Cymbal
    }},
};

// The default program's kit: a tighter, brighter tuning of the same sounds,
// a wider stereo picture, and the clap and cowbell pulled to the sides so
// they answer each other.
constexpr KitDesign kPulsorRandKit = {
    "PulsorRand",
    {{
        {-6.0f, 0.0f, -1.0f, false},    // Kick
        {-13.0f, -0.35f, 2.0f, false},  // Rim
        {-8.0f, 0.05f, 1.0f, false},    // Snare
        {-10.0f, -0.2f, 0.0f, false},   // Clap
        {-8.0f, 0.0f, -2.0f, false},    // Kick Deep
        {-10.0f, 0.5f, -2.0f, false},   // Tom Low
        {-14.0f, -0.4f, 1.0f, true},    // Closed Hat
        {-10.0f, 0.1f, 0.0f, false},    // Tom Mid
        {-17.0f, 0.45f, -3.0f, false},  // Cowbell
        {-10.0f, -0.35f, 2.0f, false},  // Tom High
        {-16.0f, -0.4f, 1.0f, true},    // Open Hat
        {-17.0f, 0.4f, 0.0f, false},    // Cymbal
    }},
};

}  // namespace

const std::array<KitDesign, 2> kFactoryKits = {kDefaultKit, kPulsorRandKit};

std::optional<int> trackOfSound(std::string_view sound) {
  const auto found = std::find(kTrackSounds.begin(), kTrackSounds.end(), sound);
  if (found == kTrackSounds.end()) return std::nullopt;
  return static_cast<int>(found - kTrackSounds.begin());
}

const KitDesign* findKit(std::string_view name) {
  for (const KitDesign& kit : kFactoryKits) {
    if (kit.name == name) return &kit;
  }
  return nullptr;
}

// A track's gain is 200^level / 100.
float levelKnob(float decibels) {
  const double gain = std::pow(10.0, decibels / 20.0);
  return static_cast<float>(std::log(100.0 * gain) / std::log(200.0));
}

float panKnob(float pan) { return 0.5f + 0.5f * std::clamp(pan, -1.0f, 1.0f); }

drum::KitFile buildKit(const KitDesign& design) {
  drum::KitFile kit;
  kit.tracks.resize(kKitTracks);
  for (int t = 0; t < kKitTracks; ++t) {
    const TrackMix& mix = design.tracks[static_cast<size_t>(t)];
    drum::KitTrack& track = kit.tracks[static_cast<size_t>(t)];
    track.samplePath = drum::storedApplicationRelative(
        "Samples\\" + std::string(kTrackSounds[static_cast<size_t>(t)]) + ".wav");
    track.values[drum::kValueLevel] = levelKnob(mix.levelDb);
    track.values[drum::kValuePan] = panKnob(mix.pan);
    track.values[drum::kValueTune] = mix.tune;
    track.values[drum::kValueChoke] = mix.choke ? 1.0f : 0.0f;
  }
  return kit;
}

}  // namespace vemo::content
