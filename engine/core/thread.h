// The engine's one thread class, its mutex and its condition variable, over the C++ library.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Oz3 {

// Recursive, like the system mutex it stands for, and waitable with a time-out: callers
// that must not block try it with a time-out of 0.
class Mutex {
 public:
  void Lock() { m_.lock(); }
  bool TryLock(uint32_t timeoutMs = 0);
  void Unlock() { m_.unlock(); }

  // For std::lock_guard and std::unique_lock.
  void lock() { Lock(); }
  bool try_lock() { return m_.try_lock(); }
  void unlock() { Unlock(); }

 private:
  std::recursive_timed_mutex m_;
};

using MutexLock = std::lock_guard<Mutex>;

// The system thread under an Oz3::Thread: the only place a thread is created.
class PlatformThread {
 public:
  PlatformThread(const PlatformThread&) = delete;
  PlatformThread& operator=(const PlatformThread&) = delete;

 protected:
  PlatformThread() = default;
  // Oz3::Thread's destructor has joined or refused by now; a thread left joinable here
  // would still be running on this object, so the process stops.
  virtual ~PlatformThread();

  // Starts ThreadProc on this object; a detached thread keeps no handle.
  void Create(bool detached);
  // Waits for the thread and returns its exit code.
  int WaitForExit();
  // Whether a thread is still attached to this object, and whether it is the caller.
  bool Joinable() const { return handle_.joinable(); }
  bool IsCallingThread() const { return handle_.get_id() == std::this_thread::get_id(); }

  static int ThreadProc(PlatformThread* object, bool detached);
  virtual int Entry() = 0;

 private:
  std::thread handle_;
  int exitCode_ = 0;
};

// Subclasses supply Run. Started joinable, a thread must be joined before it is destroyed:
// one whose Run has returned is joined by the destructor, one still running stops the
// process with a message, since its subclass's state is already gone. Started detached, it
// deletes itself when Run returns, so it must have been made with new and must not be
// touched after Start.
class Thread : public PlatformThread {
 public:
  Thread() = default;
  ~Thread() override;

  void Start(bool detached = false);
  // Waits for Run to return; returns its result. Oz3::PlatformThread::Join of the model.
  int Join();

  bool IsRunning();
  bool IsStarted();
  bool IsDetached();

 protected:
  virtual int Run() = 0;
  int Entry() override;

 private:
  Mutex mutex_;
  bool running_ = false;
  bool started_ = false;
  bool detached_ = false;
};

// Wakes one waiter per Signal, counted like a semaphore, so a signal given while a thread
// is between releasing the caller's mutex and sleeping is not lost. Signal with no waiter
// does nothing. There is no broadcast.
class ConditionVariable {
 public:
  void Signal();
  // The caller holds the mutex (once); it is released while waiting and held again on return.
  void Wait(Mutex& mutex);

 private:
  std::mutex guard_;
  std::condition_variable cv_;
  int waiters_ = 0;
  int permits_ = 0;
};

}  // namespace Oz3
