/*
 * Draws the in-place progress line on a terminal, throttled by a steady clock, and erases it
 * afterwards.
 */
#include "tools/vemo-host/render_progress.h"

#include <cstdio>
#include <ostream>

namespace vemo::host {

RenderProgress::RenderProgress(std::ostream& terminal, bool enabled, std::uint64_t totalFrames,
                               double sampleRate, Clock::time_point start)
    : terminal_(terminal),
      enabled_(enabled && totalFrames > 0),
      totalFrames_(totalFrames),
      sampleRate_(sampleRate),
      nextShow_(start + kFirstShowDelay) {}

void RenderProgress::update(std::uint64_t framesDone, Clock::time_point now) {
  // The first line waits until start plus 300 ms. After that, a line is written at most every 100
  // ms, however often update is called.
  if (!enabled_ || now < nextShow_) return;
  nextShow_ = now + kRefreshInterval;
  char line[96];
  // enabled_ is false when totalFrames is 0, so this division never runs with a zero divisor. With
  // 52920 of 88200 frames done, the integer percentage is 60.
  std::snprintf(line, sizeof(line), "\rrendering %3d%% (%.1f of %.1f s)",
                static_cast<int>(100 * framesDone / totalFrames_),
                static_cast<double>(framesDone) / sampleRate_,
                static_cast<double>(totalFrames_) / sampleRate_);
  terminal_ << line << std::flush;
  shown_ = true;
}

void RenderProgress::finish() {
  if (!shown_) return;
  // Carriage return, erase to the end of the line.
  terminal_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

}  // namespace vemo::host
