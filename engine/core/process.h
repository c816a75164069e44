// The process's spine: the table of process-wide objects built before main and destroyed
// in reverse at exit, the one way the process ends, and the platform query.
#pragma once

#include <cstddef>
#include <new>
#include <span>
#include <utility>

namespace Oz3 {

// Storage for a process-wide object that the start-up table builds and destroys, so that
// its lifetime follows the table's order rather than C++'s unordered per-file statics.
// Constant-initialised: it is usable as storage before any constructor has run.
template <class T>
class ProcessGlobal {
 public:
  constexpr ProcessGlobal() = default;
  ProcessGlobal(const ProcessGlobal&) = delete;
  ProcessGlobal& operator=(const ProcessGlobal&) = delete;

  template <class... Args>
  T& Build(Args&&... args) {
    Destroy();
    object_ = ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    return *object_;
  }
  void Destroy() {
    if (!object_) return;
    T* object = object_;
    object_ = nullptr;
    object->~T();
  }
  T* Get() const { return object_; }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)] = {};
  T* object_ = nullptr;
};

// One row of the start-up table.
struct ProcessObject {
  const char* name;
  void (*build)();
  void (*destroy)();  // null when there is nothing to destroy
};

// Builds the rows in order and arranges for their destruction in reverse when the process
// exits. Objects made on first use after this (function-local statics) are destroyed
// before the whole table. Call once, before main.
void BuildProcessObjects(std::span<const ProcessObject> table);

// A step Oz3::Exit runs before any exit-time destructor: the place where threads that use
// process-wide objects (the sound engine's) are stopped. Steps run once, last added first.
void AddShutdownStep(void (*step)());
void RunShutdownSteps();

// The statuses the process ends with besides 0: a stop on something it cannot go on
// without (a message has said why), and a copy turned away because another copy of the
// game holds its folder (it wrote nothing).
constexpr int kExitStopped = 1;
constexpr int kExitFolderInUse = 2;

// Ends the process with status 0: the shutdown steps, then the standard library's exit,
// which runs the exit-time destructors.
[[noreturn]] void Exit();
// The same with another status.
[[noreturn]] void Exit(int status);

// 1, the PC; callers also test 3, 5 and 6 for handheld layouts and input.
int GetPlatform();

// Sizes of the lower layer's opaque blocks: the render core, the model core, the texture
// object.
struct LowerLayerSizes {
  int render;
  int object;
  int image;
};
// Compares the sizes the lower layer reports with those the object layer requires. On a
// mismatch prints "FIX THIS:" to standard error, the three #define lines with both sizes
// to standard output, and aborts.
void CheckLowerLayerSizes(const LowerLayerSizes& required, const LowerLayerSizes& reported);

}  // namespace Oz3
