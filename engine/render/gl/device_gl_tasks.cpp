// Device_GL's mailbox: one slot through which other threads hand OpenGL work to the
// thread that owns the context, served when that thread clears a frame.
#include <atomic>

#include "engine/core/clock.h"
#include "engine/render/gl/device_gl.h"

namespace {
std::atomic<bool> gServeTasks{false};
std::atomic<Device_GL*> gServingDevice{nullptr};
}  // namespace

void Device_GL::RunTask(task* work) {
  if (IsOpenGLThread()) {
    if (work) work->Run();
    return;
  }
  mailbox_.Lock();
  while (slot_) {
    mailbox_.Unlock();
    Oz3::Sleep(10);
    mailbox_.Lock();
  }
  Completion completion;
  slot_ = work;
  if (work) {
    ++postedCount_;
    slotCompletion_ = &completion;
  }
  posted_.Signal();
  // Woken only for this post: a poster arriving meanwhile cannot take the wake-up.
  if (work)
    while (!completion.done) completion.signal.Wait(mailbox_);
  mailbox_.Unlock();
}

void Device_GL::ServeTasks() {
  for (;;) {
    gServingDevice = this;
    mailbox_.Lock();
    for (;;) {
      if (slot_) {
        slot_->Run();
        Completion* completion = slotCompletion_;
        slot_ = nullptr;
        slotCompletion_ = nullptr;
        ++servedCount_;
        // The poster waits inside Wait (it holds the mailbox until then), so the signal
        // reaches it.
        completion->done = true;
        completion->signal.Signal();
        if (gServeTasks) continue;
        break;
      }
      if (!gServeTasks) {
        mailbox_.Unlock();
        return;
      }
      posted_.Wait(mailbox_);
    }
    // With the flag clear one task was served; look once more, then return.
    mailbox_.Unlock();
  }
}

void Device_GL::ForgetServing() {
  Device_GL* self = this;
  gServingDevice.compare_exchange_strong(self, nullptr);
}

void Device_GL::SetServeTasks(bool on) {
  gServeTasks = on;
  if (Device_GL* device = gServingDevice) device->RunTask(nullptr);
}
