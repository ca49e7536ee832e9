// A periodic timer that needs no window: one thread calls every subscriber's
// callback once per period. The thread is started by the first subscription
// and stopped and joined when the last subscriber leaves, so a library whose
// instances are all gone can be unloaded without a thread still running its
// code. Where the system needs it (Windows) a running thread holds the module
// that contains it, so the library cannot be unloaded under the thread. Callbacks run on the timer
// thread (never on the audio thread), one at a time, in subscription order; a tick that comes late
// is not made up for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/module_hold.h"

namespace vemo::os {

class IntervalTimer {
 public:
  using Callback = std::function<void()>;

  explicit IntervalTimer(uint32_t periodMs);
  // Stops and joins the thread; no callback runs afterwards.
  ~IntervalTimer();
  IntervalTimer(const IntervalTimer&) = delete;
  IntervalTimer& operator=(const IntervalTimer&) = delete;

  // Adds a callback under an owner token (any address that names the
  // subscriber). False for a null owner, an empty callback, an owner already
  // subscribed, or when no thread could be started.
  bool subscribe(const void* owner, Callback callback);

  // Removes the owner's callback. From any other thread it returns only once
  // a running call of that callback has finished, and, when it removed the
  // last subscriber, once the timer thread has ended. Called from inside a
  // callback it does not wait; when that leaves no subscriber, the thread ends
  // after the callback returns and is joined by the next subscribe or by the
  // destructor. Unknown owners are ignored. Never call it while holding a
  // lock that the callback takes: the wait would then never end.
  void unsubscribe(const void* owner);

  // Whether a timer thread exists that has not been joined yet.
  bool hasThread() const;

  uint32_t periodMs() const { return static_cast<uint32_t>(period_.count()); }

 private:
  struct Subscription {
    const void* owner;
    Callback callback;
    bool active = true;  // false once removed: it is never called again
  };

  void run();
  bool onTimerThreadLocked() const;
  bool isSubscribedLocked(const void* owner) const;
  std::shared_ptr<Subscription> removeLocked(const void* owner);
  bool startThreadLocked();
  void joinStoppedThread(std::unique_lock<std::mutex>& lock);

  const std::chrono::milliseconds period_;
  std::mutex lifecycle_;  // serialises starting and joining; never taken on the timer thread
  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the timer thread sleeps here until its next tick or a stop
  std::condition_variable finished_;  // signalled after every callback
  std::vector<std::shared_ptr<Subscription>> subscriptions_;
  std::vector<std::shared_ptr<Subscription>> tick_;  // the timer thread's list for one tick
  std::thread thread_;
  ModuleHold threadHold_;     // keeps our module loaded while thread_ may run
  std::thread::id threadId_;  // of the current thread, also while another thread joins it
  bool stopping_ = false;
  const void* runningOwner_ = nullptr;
};

// The process-wide 40 ms timer of the plug-ins. On Windows it is never
// destroyed and its running thread keeps the library loaded (see
// module_hold.h); it ends with the last unsubscription.
inline constexpr uint32_t kProcessTimerPeriodMs = 40;
IntervalTimer& processTimer();

}  // namespace vemo::os
