// The cooperative edit lock between the render and the operations that
// replace engine data wholesale (samples, hosted plug-ins, state restore,
// teardown). No operating-system lock is held while rendering:
//
// - an editing operation raises the count (sleeping 10 ms when it becomes 1),
//   then waits while the render is busy, at most 5000 ms, works, and lowers
//   the count again (never below 0);
// - the render marks itself busy and then looks at the count: while it is
//   raised the block is silent. A count that stays raised for more than
//   5000 ms since the render last found it clear is taken as abandoned: the
//   render clears it and renders normally; but never while an operation is
//   still working under the lock (an EditLockScope), since the render would
//   then read what is half replaced. Operations therefore do their file
//   reading and decoding before they raise the lock and only publish under
//   it.
//
// The render sets its busy mark before it reads the count, and an editor
// raises the count before it reads the busy mark (both sequentially
// consistent), so at least one of the two always sees the other: an editing
// operation can never work while a render it did not see is running.
#pragma once

#include <atomic>
#include <cstdint>

namespace vemo::os {
class Clock;
}

namespace vemo::drum {

class EditLock {
 public:
  static constexpr uint32_t kFirstRaiseSleepMs = 10;
  static constexpr uint64_t kWaitLimitMs = 5000;

  explicit EditLock(os::Clock& clock);

  // Editing side (never the audio thread).
  void raise();
  void lower();
  int count() const { return count_.load(); }
  // Between these an operation works on engine data under the raised lock:
  // no recovery lets the render in meanwhile (EditLockScope calls them).
  void beginWork() { working_.fetch_add(1); }
  void endWork() { working_.fetch_sub(1); }

  // Render side. True when the block may render (the render is then busy
  // until leaveRender); false when the block must be silent (not busy).
  bool enterRender();
  void leaveRender() {
    busy_.store(false);
    leaves_.fetch_add(1);
  }
  bool renderBusy() const { return busy_.load(); }
  // Editing side: returns once no render that may have started before the
  // call is still running (a wait for the render that timed out must not
  // free what that render may still read).
  void waitUntilEarlierRenderLeft();

 private:
  os::Clock& clock_;
  std::atomic<bool> busy_{false};
  std::atomic<int> count_{0};
  std::atomic<int> working_{0};
  std::atomic<uint64_t> leaves_{0};   // renders that have left, counted
  std::atomic<uint64_t> clearSince_;  // last tick at which the render found the count below 1
};

// Raises the lock for the lifetime of the scope.
class EditLockScope {
 public:
  explicit EditLockScope(EditLock& lock) : lock_(lock) {
    lock_.beginWork();
    lock_.raise();
  }
  ~EditLockScope() {
    lock_.lower();
    lock_.endWork();
  }
  EditLockScope(const EditLockScope&) = delete;
  EditLockScope& operator=(const EditLockScope&) = delete;

 private:
  EditLock& lock_;
};

}  // namespace vemo::drum
