// The program's start-up, shared by the program entry and by whatever runs the shell
// in-process the same way: its table of process-wide objects and its start-up steps.
#pragma once

#include <span>

#include "engine/core/process.h"

// The process-wide objects in the order they are built (destroyed in reverse at exit).
// Constant data: usable before main, from any file's static initialisation.
std::span<const Oz3::ProcessObject> programProcessObjects();

// The steps before the main loop: the options record and display mode, the sound engine,
// the renderer with its window.
void startProgram();
