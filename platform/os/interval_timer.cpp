#include "platform/os/interval_timer.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace vemo::os {

IntervalTimer::IntervalTimer(uint32_t periodMs)
    : period_(std::chrono::milliseconds(std::max<uint32_t>(periodMs, 1))) {}

IntervalTimer::~IntervalTimer() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  std::thread thread = std::move(thread_);
  ModuleHold hold = std::move(threadHold_);
  lock.unlock();
  if (thread.joinable()) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // destroyed by its own callback: it cannot join itself
      hold.abandon();   // and its code must stay while it runs on
    } else {
      thread.join();
    }
  }
}

bool IntervalTimer::subscribe(const void* owner, Callback callback) {
  if (owner == nullptr || !callback) {
    return false;
  }
  auto subscription = std::make_shared<Subscription>(Subscription{owner, std::move(callback)});
  {
    std::lock_guard lock(mutex_);
    if (onTimerThreadLocked()) {
      if (isSubscribedLocked(owner)) {
        return false;
      }
      subscriptions_.push_back(std::move(subscription));
      // A stop asked from inside a callback is called off; when another
      // thread has already taken the thread to join it, that thread restarts it.
      if (thread_.joinable()) {
        stopping_ = false;
      }
      return true;
    }
  }
  std::lock_guard lifecycle(lifecycle_);
  std::unique_lock lock(mutex_);
  if (isSubscribedLocked(owner)) {
    return false;
  }
  subscriptions_.push_back(std::move(subscription));
  if (thread_.joinable() && stopping_) {
    joinStoppedThread(lock);  // told to stop from inside a callback; let it end first
  }
  if (!thread_.joinable() && !startThreadLocked()) {
    removeLocked(owner);
    return false;
  }
  return true;
}

void IntervalTimer::unsubscribe(const void* owner) {
  std::unique_lock lock(mutex_);
  if (onTimerThreadLocked()) {
    const std::shared_ptr<Subscription> removed = removeLocked(owner);
    if (subscriptions_.empty() && thread_.joinable()) {
      stopping_ = true;
    }
    lock.unlock();  // before the removed callback may be destroyed
    return;
  }
  lock.unlock();
  // Destroyed last, after every lock is released, in case what the callback
  // holds has work of its own to do.
  Callback released;
  {
    std::lock_guard lifecycle(lifecycle_);
    lock.lock();
    std::shared_ptr<Subscription> removed = removeLocked(owner);
    finished_.wait(lock, [&] { return runningOwner_ != owner; });
    if (removed) {
      released = std::move(removed->callback);  // never called again
    }
    if (subscriptions_.empty() && thread_.joinable()) {
      stopping_ = true;
      wake_.notify_all();
      joinStoppedThread(lock);
      if (!subscriptions_.empty()) {
        startThreadLocked();  // a callback subscribed while the thread was stopping
      }
    }
    lock.unlock();
  }
}

bool IntervalTimer::hasThread() const {
  std::lock_guard lock(mutex_);
  return thread_.joinable();
}

bool IntervalTimer::onTimerThreadLocked() const { return std::this_thread::get_id() == threadId_; }

bool IntervalTimer::isSubscribedLocked(const void* owner) const {
  return std::any_of(subscriptions_.begin(), subscriptions_.end(),
                     [&](const auto& subscription) { return subscription->owner == owner; });
}

std::shared_ptr<IntervalTimer::Subscription> IntervalTimer::removeLocked(const void* owner) {
  const auto found =
      std::find_if(subscriptions_.begin(), subscriptions_.end(),
                   [&](const auto& subscription) { return subscription->owner == owner; });
  if (found == subscriptions_.end()) {
    return nullptr;
  }
  std::shared_ptr<Subscription> removed = std::move(*found);
  subscriptions_.erase(found);
  removed->active = false;
  return removed;
}

bool IntervalTimer::startThreadLocked() {
  stopping_ = false;
  // Taken before the thread exists and released only after it was joined,
  // so the module cannot be unloaded while the thread runs its code.
  ModuleHold hold = ModuleHold::ofThisCode();
  try {
    thread_ = std::thread(&IntervalTimer::run, this);
  } catch (const std::system_error&) {
    threadId_ = {};
    return false;
  }
  threadHold_ = std::move(hold);
  threadId_ = thread_.get_id();
  return true;
}

// Joins a thread that was told to stop; the mutex is released meanwhile.
void IntervalTimer::joinStoppedThread(std::unique_lock<std::mutex>& lock) {
  std::thread stopped = std::move(thread_);
  ModuleHold hold = std::move(threadHold_);
  lock.unlock();
  stopped.join();
  hold = ModuleHold();  // the thread is gone: its module may be unloaded again
  lock.lock();
  threadId_ = {};
}

void IntervalTimer::run() {
  std::unique_lock lock(mutex_);
  auto next = std::chrono::steady_clock::now() + period_;
  while (!stopping_) {
    if (wake_.wait_until(lock, next, [this] { return stopping_; })) {
      break;
    }
    next += period_;
    const auto now = std::chrono::steady_clock::now();
    if (next <= now) {
      next = now + period_;
    }
    tick_ = subscriptions_;
    for (const std::shared_ptr<Subscription>& subscription : tick_) {
      if (stopping_) {
        break;
      }
      if (!subscription->active) {
        continue;
      }
      runningOwner_ = subscription->owner;
      lock.unlock();
      try {
        subscription->callback();
      } catch (...) {
        // A callback's failure must not end the host process; the next tick calls it again.
      }
      lock.lock();
      runningOwner_ = nullptr;
      finished_.notify_all();
    }
    tick_.clear();
  }
}

IntervalTimer& processTimer() {
#if defined(_WIN32)
  // Never destroyed: a static destructor runs inside the loader lock, where
  // joining the thread would never end. While the thread runs it holds the
  // module (see startThreadLocked), so a host that unloads the library with
  // instances still open leaves it loaded; at process exit Windows has ended
  // the thread before any destructor runs.
  static IntervalTimer& timer = *new IntervalTimer(kProcessTimerPeriodMs);
#else
  static IntervalTimer timer(kProcessTimerPeriodMs);
#endif
  return timer;
}

}  // namespace vemo::os
