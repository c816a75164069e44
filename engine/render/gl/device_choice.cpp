/*
 * Tries a fixed list of device makers in order and hands the caller the first device that both
 * opens its window and initialises. Each attempt builds a fresh object, and a failed one is
 * destroyed before the next is made. Reasons pile up in one text, which is also filled when a
 * later candidate succeeds, so the returned pointer alone tells success.
 */
#include "engine/render/gl/device_choice.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/window/sdl/platform.h"
#include "engine/render/gl/device_gl_arb.h"
#include "engine/render/gl/device_gl_fixed.h"

namespace Oz3 {
namespace {

struct Candidate {
  const char* name;
  bool usesPrograms;  // left out by "NOARB"
  Device_GL* (*make)(const std::string& options, const std::string& shaderFolder);
};

Device_GL* MakeArb(const std::string& options, const std::string& shaderFolder) {
  return new Device_GL_arb(options, shaderFolder);
}

Device_GL* MakeFixed(const std::string& options, const std::string&) {
  return new Device_GL_fixed(options);
}

// Best first.
constexpr Candidate kCandidates[] = {
    {"ARB-program", true, &MakeArb},
    {"fixed-function", false, &MakeFixed},
};

}  // namespace

Device* CreateRenderingDevice(const std::string& options, const std::string& shaderFolder,
                              const DisplayMode& mode, const std::wstring& title,
                              std::string& failure) {
  const bool noPrograms = options.find("NOARB") != std::string::npos;
  failure.clear();
  for (const Candidate& candidate : kCandidates) {
    if (noPrograms && candidate.usesPrograms) continue;
    std::unique_ptr<Device_GL> device(candidate.make(options, shaderFolder));
    // SetMode overwrites these with the sizes used, so each candidate starts again from the
    // requested ones.
    int width = mode.width, height = mode.height;
    // Cleared so that an earlier attempt's error is not reported as this one's.
    Platform::SetLastError("");
    if (device->SetMode(mode.mode, width, height, title) && device->Init(0)) {
      Log(4, "Render: the %s device runs", candidate.name);
      // Ownership passes to the caller.
      return device.release();
    }
    std::string reason = Platform::GetLastError();
    if (reason.empty()) reason = "it does not run with this OpenGL";
    Log(4, "Render: the %s device does not start: %s", candidate.name, reason.c_str());
    if (!failure.empty()) failure += "; ";
    failure += std::string("the ") + candidate.name + " device: " + reason;
  }
  return nullptr;
}

}  // namespace Oz3
