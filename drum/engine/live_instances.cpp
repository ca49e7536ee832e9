#include "drum/engine/live_instances.h"

#include <algorithm>

#include "drum/engine/vemo_drums.h"
#include "platform/os/interval_timer.h"

namespace vemo::drum {

LiveInstances::LiveInstances(os::IntervalTimer* timer) : timer_(timer) {}

LiveInstances::~LiveInstances() {
  // Instances remove themselves. A list that still holds some is destroyed
  // when the host ends or unloads the library without closing them; the
  // timer, made before the list, is still there.
#if !defined(_WIN32)
  // Stop its ticks before the list goes: the timer's own destructor comes
  // later and the thread would walk a destroyed list meanwhile.
  if (timer_ != nullptr && subscribed_) timer_->unsubscribe(this);
#else
  // On Windows nothing may be joined here (the loader lock may be held):
  // the timer's thread keeps the library loaded while it runs, so the list
  // is only destroyed at process exit, after Windows has ended the thread.
#endif
}

LiveInstances& LiveInstances::process() {
  // The timer is made first, so that it outlives the list.
  static LiveInstances list(&os::processTimer());
  return list;
}

void LiveInstances::add(VemoDrums* instance) {
  std::lock_guard<std::mutex> lifecycle(lifecycle_);
  {
    std::lock_guard<std::mutex> lock(list_);
    instances_.push_back(instance);
  }
  if (timer_ != nullptr && !subscribed_) {
    subscribed_ = timer_->subscribe(this, [this] { tick(); });
  }
}

void LiveInstances::remove(VemoDrums* instance) {
  std::lock_guard<std::mutex> lifecycle(lifecycle_);
  bool empty = false;
  {
    std::lock_guard<std::mutex> lock(list_);
    instances_.erase(std::remove(instances_.begin(), instances_.end(), instance), instances_.end());
    empty = instances_.empty();
  }
  // Outside the list lock: unsubscribing waits for a running tick, which takes it.
  if (empty && subscribed_) {
    timer_->unsubscribe(this);
    subscribed_ = false;
  }
}

void LiveInstances::tick() {
  std::lock_guard<std::mutex> lock(list_);
  for (VemoDrums* instance : instances_) instance->onTimerTick();
}

size_t LiveInstances::size() const {
  std::lock_guard<std::mutex> lock(list_);
  return instances_.size();
}

}  // namespace vemo::drum
