#include "engine/core/thread.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace Oz3 {

bool Mutex::TryLock(uint32_t timeoutMs) {
  if (timeoutMs == 0) return m_.try_lock();
  return m_.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

namespace {

[[noreturn]] void RefuseDestruction(const char* why) {
  std::fprintf(stderr, "Oz3::Thread destroyed %s\n", why);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

PlatformThread::~PlatformThread() {
  if (handle_.joinable()) RefuseDestruction("with its thread still attached");
}

void PlatformThread::Create(bool detached) {
  handle_ = std::thread(&PlatformThread::ThreadProc, this, detached);
  if (detached) handle_.detach();
}

int PlatformThread::WaitForExit() {
  if (handle_.joinable()) handle_.join();
  return exitCode_;
}

int PlatformThread::ThreadProc(PlatformThread* object, bool detached) {
  // A detached object may be gone once Entry returns: nothing here touches it afterwards.
  // A joinable one keeps its exit code for WaitForExit, which the join makes visible.
  int code = object->Entry();
  if (!detached) object->exitCode_ = code;
  return code;
}

Thread::~Thread() {
  if (detached_) return;
  bool running;
  {
    // Lets a thread that is finishing its bookkeeping let go of the mutex first.
    MutexLock lock(mutex_);
    running = running_;
  }
  if (!Joinable()) return;
  // Freeing the object under a running thread would let it write to freed memory.
  if (running) RefuseDestruction("while its thread is running; stop and join it first");
  if (IsCallingThread()) RefuseDestruction("from its own thread before being joined");
  WaitForExit();
}

void Thread::Start(bool detached) {
  MutexLock lock(mutex_);
  detached_ = detached;
  running_ = true;
  Create(detached);
  started_ = true;
}

int Thread::Entry() {
  int result = Run();
  bool detached;
  {
    MutexLock lock(mutex_);
    running_ = false;
    detached = detached_;
    if (detached) started_ = false;
  }
  if (detached) delete this;
  return result;
}

int Thread::Join() {
  int code = WaitForExit();
  MutexLock lock(mutex_);
  started_ = false;
  return code;
}

bool Thread::IsRunning() {
  MutexLock lock(mutex_);
  return running_;
}

bool Thread::IsStarted() {
  MutexLock lock(mutex_);
  return started_;
}

bool Thread::IsDetached() {
  MutexLock lock(mutex_);
  return detached_;
}

void ConditionVariable::Signal() {
  std::lock_guard<std::mutex> lock(guard_);
  if (waiters_ > 0) {
    ++permits_;
    cv_.notify_one();
  }
}

void ConditionVariable::Wait(Mutex& mutex) {
  std::unique_lock<std::mutex> lock(guard_);
  ++waiters_;
  mutex.Unlock();
  cv_.wait(lock, [this] { return permits_ > 0; });
  --permits_;
  --waiters_;
  lock.unlock();
  mutex.Lock();
}

}  // namespace Oz3
