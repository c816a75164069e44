// The control kinds built into the GUI. Their prototypes are registered here rather than by
// global objects, which the linker drops from a static library when nothing refers to them.
#pragma once

// Enters every built-in tag word in the control registry; safe to call any number of times
// (the GUI manager calls it on construction).
void RegisterBuiltinControls();
