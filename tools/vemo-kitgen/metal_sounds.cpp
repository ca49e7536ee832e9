// Metals: clusters of band-limited squares at inharmonic frequencies plus
// noise, high-passed into the cymbal range. Both hi-hats come from one
// source and differ only in their envelope, so they sound like one
// instrument played closed and open.
#include "tools/vemo-kitgen/biquad.h"
#include "tools/vemo-kitgen/drum_sounds.h"
#include "tools/vemo-kitgen/noise_source.h"
#include "tools/vemo-kitgen/sound_render.h"
#include "tools/vemo-kitgen/square_cluster.h"

namespace kitgen {
namespace {

constexpr double kHighestPartial = 19000.0;

// The hi-hat: six squares and some noise, fourth-order high-pass at 6.5 kHz,
// the very top softened.
class HatSource {
 public:
  HatSource()
      : metal_({319.6, 457.7, 552.1, 671.3, 812.9, 1046.7}, kSampleRate, kHighestPartial),
        noise_(0x4869486174ull),
        highPass1_(highPass(6500.0, 0.7, kSampleRate)),
        highPass2_(highPass(6500.0, 0.7, kSampleRate)),
        top_(lowPass(16000.0, 0.7, kSampleRate)) {}

  double next() noexcept {
    const double source = metal_.next() + 0.08 * noise_.next();
    return top_.process(highPass2_.process(highPass1_.process(source)));
  }

 private:
  SquareCluster metal_;
  NoiseSource noise_;
  Biquad highPass1_, highPass2_, top_;
};

}  // namespace

std::vector<double> renderClosedHat() {
  HatSource hat;
  return renderSeconds(0.1,
                       [&](double t) { return hat.next() * attack(t, 0.0002) * decay(t, 0.017); });
}

std::vector<double> renderOpenHat() {
  HatSource hat;
  return renderSeconds(0.75, [&](double t) {
    return hat.next() * attack(t, 0.0002) * (0.25 * decay(t, 0.01) + 0.75 * decay(t, 0.17));
  });
}

std::vector<double> renderCymbal() {
  // Twelve squares (six pairs a few cents apart, which shimmer as they beat)
  // and noise. A bright noisy crash fades fast into a longer, darker wash.
  SquareCluster metal(
      {347.3, 349.8, 503.9, 508.1, 617.2, 612.4, 771.4, 777.0, 893.6, 886.2, 1203.5, 1212.3},
      kSampleRate, kHighestPartial);
  NoiseSource noise(0x43796D62616Cull);
  Biquad crashHigh1(highPass(5000.0, 0.7, kSampleRate)),
      crashHigh2(highPass(5000.0, 0.7, kSampleRate));
  Biquad crashTop(lowPass(15000.0, 0.7, kSampleRate));
  Biquad washHigh1(highPass(3200.0, 0.7, kSampleRate)),
      washHigh2(highPass(3200.0, 0.7, kSampleRate));
  Biquad washTop(lowPass(11000.0, 0.6, kSampleRate));
  return renderSeconds(2.6, [&](double t) {
    const double m = metal.next();
    const double n = noise.next();
    const double crash =
        crashTop.process(crashHigh2.process(crashHigh1.process(m + 0.3 * n))) * decay(t, 0.08);
    const double wash = washTop.process(washHigh2.process(washHigh1.process(m + 0.08 * n))) *
                        attack(t, 0.02) * decay(t, 0.5);
    return attack(t, 0.0005) * (1.5 * crash + wash);
  });
}

std::vector<double> renderCowbell() {
  // Two squares a little more than a fifth apart through a band-pass.
  SquareCluster bell({562.0, 845.0}, kSampleRate, kHighestPartial);
  Biquad body(bandPass(1000.0, 0.9, kSampleRate));
  Biquad lowCut(highPass(450.0, 0.7, kSampleRate));
  return renderSeconds(0.4, [&](double t) {
    const double level = attack(t, 0.0003) * (0.6 * decay(t, 0.01) + 0.4 * decay(t, 0.11));
    return softClip(2.0 * lowCut.process(body.process(bell.next())) * level, 1.5);
  });
}

}  // namespace kitgen
