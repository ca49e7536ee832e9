// The progress line of a long render on a terminal: "rendering  42% (25.2 of
// 60.0 s)", rewritten in place a few times a second and erased at the end.
// It is shown only when asked for (vemo-host asks when its standard error is
// a terminal), so logs and tests never see it.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

namespace vemo::host {

class RenderProgress {
 public:
  using Clock = std::chrono::steady_clock;

  // Nothing is written unless enabled. The first line waits for
  // kFirstShowDelay, so short renders stay quiet.
  RenderProgress(std::ostream& terminal, bool enabled, std::uint64_t totalFrames, double sampleRate,
                 Clock::time_point start = Clock::now());

  static constexpr Clock::duration kFirstShowDelay = std::chrono::milliseconds(300);
  static constexpr Clock::duration kRefreshInterval = std::chrono::milliseconds(100);

  // After each block: frames done so far.
  void update(std::uint64_t framesDone, Clock::time_point now = Clock::now());
  // Erases the line, if one was shown.
  void finish();

 private:
  std::ostream& terminal_;
  bool enabled_;
  std::uint64_t totalFrames_;
  double sampleRate_;
  Clock::time_point nextShow_;
  bool shown_ = false;
};

}  // namespace vemo::host
