// Snare and clap: noise shaped by filters and envelopes; the snare adds a
// tuned two-mode drum body.
#include <array>

#include "tools/vemo-kitgen/biquad.h"
#include "tools/vemo-kitgen/drum_sounds.h"
#include "tools/vemo-kitgen/noise_source.h"
#include "tools/vemo-kitgen/sound_render.h"

namespace kitgen {

std::vector<double> renderSnare() {
  constexpr double kBodyHz = 190.0;
  SweptSine fundamental, secondMode;
  NoiseSource noise(0x536E617265ull);
  Biquad wiresLow(highPass(1500.0, 0.7, kSampleRate));
  Biquad wiresHigh(lowPass(9000.0, 0.7, kSampleRate));
  return renderSeconds(0.3, [&](double t) {
    // The head is struck sharp and settles a little flat of its first pitch.
    const double sweep = 1.0 + 0.3 * decay(t, 0.01);
    const double body = fundamental.next(kBodyHz * sweep) * decay(t, 0.05) +
                        0.45 * secondMode.next(1.59 * kBodyHz * sweep) * decay(t, 0.03);
    const double wires =
        wiresHigh.process(wiresLow.process(noise.next())) * attack(t, 0.0003) * decay(t, 0.075);
    return softClip(0.7 * body + 1.1 * wires, 1.6);
  });
}

std::vector<double> renderClap() {
  // Several hands a few milliseconds apart, then the room.
  constexpr std::array<double, 4> kBurstStarts = {0.0, 0.0105, 0.0215, 0.0310};
  constexpr std::array<double, 4> kBurstLevels = {0.85, 0.8, 0.75, 1.0};
  constexpr double kTailStart = kBurstStarts.back();
  NoiseSource noise(0x436C6170ull);
  Biquad hands(bandPass(1300.0, 1.4, kSampleRate));
  Biquad room(bandPass(1100.0, 0.9, kSampleRate));
  Biquad rumbleCut(highPass(500.0, 0.7, kSampleRate));
  return renderSeconds(0.45, [&](double t) {
    std::size_t burst = 0;
    while (burst + 1 < kBurstStarts.size() && t >= kBurstStarts[burst + 1]) ++burst;
    const double sinceBurst = t - kBurstStarts[burst];
    const double burstLevel =
        kBurstLevels[burst] * attack(sinceBurst, 0.0004) * decay(sinceBurst, 0.0035);
    const double tailLevel = t < kTailStart ? 0.0 : 0.45 * decay(t - kTailStart, 0.085);
    const double n = rumbleCut.process(noise.next());
    return softClip(2.5 * (hands.process(n) * burstLevel + room.process(n) * tailLevel), 1.3);
  });
}

}  // namespace kitgen
