// Toms and rim: a struck, pitch-falling membrane with a little noise, and a
// short wooden click from two resonators.
#include <cstdint>

#include "tools/vemo-kitgen/biquad.h"
#include "tools/vemo-kitgen/drum_sounds.h"
#include "tools/vemo-kitgen/noise_source.h"
#include "tools/vemo-kitgen/sound_render.h"

namespace kitgen {
namespace {

// Tunings a perfect fourth apart: G2, C3, F3.
constexpr double kLowTomHz = 98.0;
constexpr double kMidTomHz = 130.81;
constexpr double kHighTomHz = 174.61;

std::vector<double> renderTom(double baseHz, double seconds, double tau, std::uint64_t seed) {
  SweptSine fundamental, overtone;
  NoiseSource noise(seed);
  Biquad skin(bandPass(6.0 * baseHz, 1.0, kSampleRate));
  Biquad stick(highPass(2500.0, 0.7, kSampleRate));
  return renderSeconds(seconds, [&](double t) {
    const double sweep = 1.0 + 0.4 * decay(t, 0.05);
    const double tone = fundamental.next(baseHz * sweep) * decay(t, tau) +
                        0.2 * overtone.next(1.59 * baseHz * sweep) * decay(t, 0.4 * tau);
    const double n = noise.next();
    const double skinNoise = skin.process(n) * attack(t, 0.0005) * decay(t, 0.03);
    const double stickNoise = stick.process(n) * attack(t, 0.0003) * decay(t, 0.004);
    return softClip(tone + 0.25 * skinNoise + 0.3 * stickNoise, 1.5);
  });
}

}  // namespace

std::vector<double> renderLowTom() { return renderTom(kLowTomHz, 0.45, 0.13, 0x546F6D4Cull); }
std::vector<double> renderMidTom() { return renderTom(kMidTomHz, 0.4, 0.115, 0x546F6D4Dull); }
std::vector<double> renderHighTom() { return renderTom(kHighTomHz, 0.38, 0.1, 0x546F6D48ull); }

std::vector<double> renderRim() {
  // A 1.5 ms noise strike rings two resonant band-passes (about 11 ms at
  // 500 Hz, 6 ms at 1.7 kHz); saturating the sum gives the wood its knock.
  NoiseSource noise(0x52696Dull);
  Biquad lowRing(bandPass(500.0, 18.0, kSampleRate));
  Biquad highRing(bandPass(1700.0, 30.0, kSampleRate));
  Biquad thudCut(highPass(250.0, 0.7, kSampleRate));
  return renderSeconds(0.06, [&](double t) {
    const double strike = noise.next() * attack(t, 0.0001) * decay(t, 0.0015);
    const double ring = lowRing.process(strike) + highRing.process(strike);
    return thudCut.process(softClip(16.0 * ring, 3.0)) * decay(t, 0.02);
  });
}

}  // namespace kitgen
