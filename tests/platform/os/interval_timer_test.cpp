#include "platform/os/interval_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vemo::os {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kFastPeriodMs = 2;

// Waits (up to a generous limit, so a slow machine never fails) until the condition holds.
template <typename Condition>
bool eventually(Condition condition) {
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) {
      return false;
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Set by the destructor of a thread_local object that callbacks touch, which
// runs when the timer thread really ends.
std::atomic<int> timerThreadsEnded{0};
struct ThreadEndWitness {
  ~ThreadEndWitness() { ++timerThreadsEnded; }
};
void witnessThisThread() {
  thread_local ThreadEndWitness witness;
  (void)witness;
}

TEST(IntervalTimer, CallsEverySubscriberRepeatedlyOnItsOwnThread) {
  IntervalTimer timer(kFastPeriodMs);
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  std::atomic<bool> onCallerThread{false};
  const std::thread::id caller = std::this_thread::get_id();
  ASSERT_TRUE(timer.subscribe(&first, [&] {
    onCallerThread = onCallerThread || std::this_thread::get_id() == caller;
    ++first;
  }));
  ASSERT_TRUE(timer.subscribe(&second, [&] { ++second; }));
  EXPECT_FALSE(timer.subscribe(&first, [] {}));
  EXPECT_FALSE(timer.subscribe(nullptr, [] {}));
  EXPECT_FALSE(timer.subscribe(&timer, nullptr));

  EXPECT_TRUE(eventually([&] { return first >= 5 && second >= 5; }));
  timer.unsubscribe(&first);
  const int firstAfterLeaving = first;
  EXPECT_TRUE(eventually([&] { return second >= firstAfterLeaving + 5; }));
  EXPECT_EQ(first, firstAfterLeaving);
  EXPECT_FALSE(onCallerThread);
  timer.unsubscribe(&second);
  timer.unsubscribe(&second);  // unknown owners are ignored
}

TEST(IntervalTimer, UnsubscribeWaitsForTheRunningCallback) {
  IntervalTimer timer(kFastPeriodMs);
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool release = false;
  std::atomic<bool> callbackDone{false};
  int owner = 0;
  // Keeps the thread running, so only the wait itself can hold unsubscribe back.
  int bystander = 0;
  ASSERT_TRUE(timer.subscribe(&bystander, [] {}));
  ASSERT_TRUE(timer.subscribe(&owner, [&] {
    std::unique_lock lock(mutex);
    if (callbackDone) {
      return;
    }
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    callbackDone = true;
  }));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return entered; }));
  }
  std::atomic<bool> unsubscribed{false};
  bool doneWhenUnsubscribed = false;
  std::thread leaver([&] {
    timer.unsubscribe(&owner);
    doneWhenUnsubscribed = callbackDone;
    unsubscribed = true;
  });
  std::this_thread::sleep_for(50ms);  // room for a wrong early return to show
  EXPECT_FALSE(unsubscribed);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  leaver.join();
  EXPECT_TRUE(doneWhenUnsubscribed);
  EXPECT_TRUE(timer.hasThread());
  timer.unsubscribe(&bystander);
}

TEST(IntervalTimer, LastUnsubscribeEndsTheThreadAndTheNextSubscribeStartsOne) {
  IntervalTimer timer(kFastPeriodMs);
  EXPECT_FALSE(timer.hasThread());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::atomic<int> calls{0};
    int owner = 0;
    const int endedBefore = timerThreadsEnded;
    ASSERT_TRUE(timer.subscribe(&owner, [&] {
      witnessThisThread();
      ++calls;
    }));
    EXPECT_TRUE(timer.hasThread());
    ASSERT_TRUE(eventually([&] { return calls >= 2; }));
    timer.unsubscribe(&owner);
    EXPECT_FALSE(timer.hasThread());
    EXPECT_EQ(timerThreadsEnded, endedBefore + 1);
  }
}

TEST(IntervalTimer, CallbacksMayUnsubscribeAndSubscribeFromInside) {
  IntervalTimer timer(kFastPeriodMs);
  int self = 0;
  int other = 0;
  std::atomic<int> selfCalls{0};
  std::atomic<int> otherCalls{0};
  ASSERT_TRUE(timer.subscribe(&self, [&] {
    if (++selfCalls == 1) {
      timer.unsubscribe(&self);  // the last subscriber leaves without deadlock
      timer.subscribe(&other, [&] { ++otherCalls; });
    }
  }));
  EXPECT_TRUE(eventually([&] { return otherCalls >= 3; }));
  EXPECT_EQ(selfCalls, 1);

  // A callback that removes the last subscriber ends the thread after it returns.
  std::atomic<bool> left{false};
  timer.unsubscribe(&other);
  ASSERT_TRUE(timer.subscribe(&self, [&] {
    timer.unsubscribe(&self);
    left = true;
  }));
  ASSERT_TRUE(eventually([&] { return left.load(); }));
  // The stopped thread is joined by the next subscription, which gets a fresh one.
  otherCalls = 0;
  ASSERT_TRUE(timer.subscribe(&other, [&] { ++otherCalls; }));
  EXPECT_TRUE(eventually([&] { return otherCalls >= 2; }));
  timer.unsubscribe(&other);
  EXPECT_FALSE(timer.hasThread());
}

TEST(IntervalTimer, ProcessTimerTicksEvery40Milliseconds) {
  EXPECT_EQ(processTimer().periodMs(), 40u);
  EXPECT_EQ(&processTimer(), &processTimer());
}

}  // namespace
}  // namespace vemo::os
