#include "shell/startup.h"

#include "engine/render/irender.h"
#include "engine/window/window.h"

// The application object is not built yet. Until it is, the main loop only pumps the
// window's messages and presents empty frames, so the window can be seen and closed.
void runApplication() {
  for (;;) {
    Oz3::PumpEvents();
    Oz3::gRender->BeginFrame(nullptr);
    Oz3::gRender->EndFrame(true, true, 1, false);
  }
}
