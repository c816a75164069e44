// The game shell's two start-up steps called by the program entry.
#pragma once

// Takes the working folder for this copy, loads the options record (or, when the folder is
// this copy's, writes the defaults) and records the display mode.
void loadStartupConfig();
// Builds the application object and runs its main loop.
void runApplication();
