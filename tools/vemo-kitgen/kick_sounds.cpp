// Kicks: a sine whose pitch falls fast from a knock to the fundamental, with
// a held then decaying level, a short noise click for the beater and tanh
// saturation for weight on small speakers.
#include "tools/vemo-kitgen/biquad.h"
#include "tools/vemo-kitgen/drum_sounds.h"
#include "tools/vemo-kitgen/noise_source.h"
#include "tools/vemo-kitgen/sound_render.h"

namespace kitgen {

std::vector<double> renderKick() {
  SweptSine body;
  NoiseSource noise(0x4B69636B01ull);
  Biquad clickBand(bandPass(3500.0, 0.8, kSampleRate));
  return renderSeconds(0.5, [&](double t) {
    const double pitch = 48.0 + 102.0 * decay(t, 0.03);
    const double tone = body.next(pitch) * holdThenDecay(t, 0.025, 0.09);
    const double click = clickBand.process(noise.next()) * attack(t, 0.0003) * decay(t, 0.003);
    return softClip(tone + 0.9 * click, 1.8);
  });
}

std::vector<double> renderDeepKick() {
  SweptSine body;
  NoiseSource noise(0x4B69636B02ull);
  Biquad clickTone(lowPass(2000.0, 0.7, kSampleRate));
  return renderSeconds(0.9, [&](double t) {
    const double pitch = 40.0 + 60.0 * decay(t, 0.05);
    const double tone = body.next(pitch) * holdThenDecay(t, 0.04, 0.15);
    const double click = clickTone.process(noise.next()) * attack(t, 0.0005) * decay(t, 0.004);
    return softClip(tone + 0.6 * click, 2.2);
  });
}

}  // namespace kitgen
