// wav_compare A.wav B.wav TOLERANCE: exit 0 when both files hold the same
// number of channels and frames at the same rate and no sample differs by
// more than TOLERANCE; prints the largest difference and the signal peak
// either way. The Windows stage compares vemo-host.exe's renders with the
// Linux build's through it.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/wavio/wav_reader.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wav_compare A.wav B.wav TOLERANCE\n");
    return 2;
  }
  const wavio::WavReadResult a = wavio::readWavFile(argv[1]);
  const wavio::WavReadResult b = wavio::readWavFile(argv[2]);
  const double tolerance = std::strtod(argv[3], nullptr);
  if (!a.ok() || !b.ok()) {
    std::fprintf(stderr, "wav_compare: cannot read %s\n", a.ok() ? argv[2] : argv[1]);
    return 2;
  }
  if (a.audio.sampleRate != b.audio.sampleRate ||
      a.audio.channels.size() != b.audio.channels.size() ||
      a.audio.frameCount() != b.audio.frameCount()) {
    std::fprintf(stderr, "wav_compare: shapes differ (%zu x %zu at %u Hz, %zu x %zu at %u Hz)\n",
                 a.audio.channels.size(), a.audio.frameCount(), a.audio.sampleRate,
                 b.audio.channels.size(), b.audio.frameCount(), b.audio.sampleRate);
    return 1;
  }
  double largest = 0.0;
  double peak = 0.0;
  bool finite = true;
  for (size_t c = 0; c < a.audio.channels.size(); ++c) {
    for (size_t i = 0; i < a.audio.frameCount(); ++i) {
      const double x = a.audio.channels[c][i];
      const double y = b.audio.channels[c][i];
      finite = finite && std::isfinite(x) && std::isfinite(y);
      largest = std::fmax(largest, std::fabs(x - y));
      peak = std::fmax(peak, std::fabs(x));
    }
  }
  std::printf("largest difference %.3g (peak %.3g, %zu frames)\n", largest, peak,
              a.audio.frameCount());
  return finite && largest <= tolerance ? 0 : 1;
}
