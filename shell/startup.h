// The game shell's two start-up steps called by the program entry.
#pragma once

// Takes the working folder for this copy, loads the options record and records the
// display mode. Defaults or a mended record are written only by writeStartupConfig.
void loadStartupConfig();
// Once the start has gone through (the menus loaded, nothing missing or damaged): writes
// what loadStartupConfig found to write, when the folder is this copy's. Once.
void writeStartupConfig();
// Builds the application object and runs its main loop.
void runApplication();
