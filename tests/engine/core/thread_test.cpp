#include "engine/core/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

// Runs until released; returns 42.
class GatedThread : public Oz3::Thread {
 public:
  std::promise<void> entered;
  std::promise<void> release;

 protected:
  int Run() override {
    entered.set_value();
    release.get_future().wait();
    return 42;
  }
};

TEST(Thread, FlagsFollowTheLifecycle) {
  GatedThread t;
  EXPECT_FALSE(t.IsRunning());
  EXPECT_FALSE(t.IsStarted());
  auto entered = t.entered.get_future();
  t.Start();
  entered.wait();
  EXPECT_TRUE(t.IsRunning());
  EXPECT_TRUE(t.IsStarted());
  EXPECT_FALSE(t.IsDetached());
  t.release.set_value();
  while (t.IsRunning()) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(t.IsStarted());  // finished, still joinable
  EXPECT_EQ(t.Join(), 42);
  EXPECT_FALSE(t.IsStarted());
}

// Reports its own destruction: a detached thread deletes itself when Run returns.
class SelfDeletingThread : public Oz3::Thread {
 public:
  explicit SelfDeletingThread(std::promise<int>* done) : done_(done) {}
  ~SelfDeletingThread() override { done_->set_value(ran_); }

 protected:
  int Run() override {
    ran_ = 7;
    return 0;
  }

 private:
  std::promise<int>* done_;
  int ran_ = 0;
};

TEST(Thread, DetachedThreadDeletesItself) {
  std::promise<int> done;
  auto result = done.get_future();
  (new SelfDeletingThread(&done))->Start(true);
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(result.get(), 7);
}

// A joinable thread's object freed while Run still works on it would be written to after
// the free: the destructor stops the process instead. One whose Run has returned is joined.
// Runs until a flag outside the object is raised: its own destruction cannot release it.
class HeldThread : public Oz3::Thread {
 public:
  explicit HeldThread(std::atomic<bool>* release) : release_(release) {}
  std::atomic<bool> entered{false};

 protected:
  int Run() override {
    entered = true;
    while (!release_->load()) std::this_thread::sleep_for(1ms);
    return 0;
  }

 private:
  std::atomic<bool>* release_;
};

TEST(ThreadDeathTest, DestroyingARunningJoinableThreadStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        static std::atomic<bool> never{false};
        auto* t = new HeldThread(&never);
        t->Start();
        while (!t->entered) std::this_thread::sleep_for(1ms);
        delete t;
      },
      "destroyed while its thread is running");
}

TEST(Thread, DestroyingAFinishedUnjoinedThreadJoinsIt) {
  for (int i = 0; i < 20; ++i) {
    auto* t = new GatedThread;
    t->Start();
    t->release.set_value();
    while (t->IsRunning()) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(t->IsStarted());
    delete t;  // joined here; ASan would see a detached thread write to it afterwards
  }
}

TEST(Mutex, IsRecursiveAndTriesWithTimeOut) {
  Oz3::Mutex m;
  m.Lock();
  EXPECT_TRUE(m.TryLock(0));  // the same thread again
  m.Unlock();
  std::atomic<bool> heldElsewhere{false};
  std::thread other([&] { heldElsewhere = m.TryLock(0); });
  other.join();
  EXPECT_FALSE(heldElsewhere);
  std::thread waiter([&] { heldElsewhere = m.TryLock(2000); if (heldElsewhere) m.Unlock(); });
  std::this_thread::sleep_for(20ms);
  m.Unlock();
  waiter.join();
  EXPECT_TRUE(heldElsewhere);
}

// The mailbox pattern the rendering device uses: predicate loops around Wait, one
// signal per hand-over in each direction. A lost wake-up hangs the test.
struct Mailbox {
  Oz3::Mutex mutex;
  Oz3::ConditionVariable posted;
  Oz3::ConditionVariable served;
  bool full = false;
};

TEST(ConditionVariable, NoWakeUpIsLostInHandOvers) {
  Mailbox box;
  constexpr int kRounds = 5000;
  int count = 0;
  std::thread server([&] {
    for (int i = 0; i < kRounds; ++i) {
      box.mutex.Lock();
      while (!box.full) box.posted.Wait(box.mutex);
      box.full = false;
      ++count;
      box.mutex.Unlock();
      box.served.Signal();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    box.mutex.Lock();
    box.full = true;
    box.mutex.Unlock();
    box.posted.Signal();
    box.mutex.Lock();
    while (box.full) box.served.Wait(box.mutex);
    box.mutex.Unlock();
  }
  server.join();
  EXPECT_EQ(count, kRounds);
}

}  // namespace
