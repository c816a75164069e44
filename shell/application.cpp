/*
 * Runs the program as one local object, destroyed when run returns.
 */
#include "shell/startup.h"
#include "shell/super_project.h"

void runApplication() {
  SuperProject_PC app;
  app.run();
}
