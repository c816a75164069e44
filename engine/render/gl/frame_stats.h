// The per-frame counters the frame-statistics title shows. Touched only on the OpenGL
// thread; the drawing code and the model layer count into them, presenting a frame
// shows and resets them.
#pragma once

namespace Oz3 {

struct FrameStats {
  int stateSetups = 0;       // "dips": vertex array set-ups
  int drawCalls = 0;         // "subdips"
  int triangles = 0;
  int unusedA = 0;           // shown, but nothing counts it
  int modelEvaluations = 0;  // the model layer's evaluations this frame
  int unusedB = 0;           // shown, but nothing counts it
};

FrameStats& GetFrameStats();

}  // namespace Oz3
