// Every live drum machine instance, walked by a periodic timer that loads
// each instance's queued program changes (at most one per instance per
// tick). The process-wide list uses the 40 ms process timer; tests make their
// own list and tick it by hand.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace vemo::os {
class IntervalTimer;
}

namespace vemo::drum {

class VemoDrums;

class LiveInstances {
 public:
  // timer null: nothing ticks the list but tick().
  explicit LiveInstances(os::IntervalTimer* timer);
  ~LiveInstances();
  LiveInstances(const LiveInstances&) = delete;
  LiveInstances& operator=(const LiveInstances&) = delete;

  // The list of this process, ticked by the 40 ms process timer.
  static LiveInstances& process();

  // Adds an instance; the timer starts with the first one.
  void add(VemoDrums* instance);
  // Removes an instance; returns once no tick is running on it. The timer
  // stops with the last one.
  void remove(VemoDrums* instance);

  // One tick: every listed instance loads its oldest queued program.
  void tick();

  size_t size() const;

 private:
  os::IntervalTimer* timer_;
  std::mutex lifecycle_;     // serialises add and remove with the timer subscription
  mutable std::mutex list_;  // held while a tick walks the list
  std::vector<VemoDrums*> instances_;
  bool subscribed_ = false;
};

}  // namespace vemo::drum
