// The game shell's two start-up steps called by the program entry.
#pragma once

// Loads the options record (or writes the defaults) and records the display mode.
void loadStartupConfig();
// Builds the application object and runs its main loop.
void runApplication();
