// The program Game: its process-wide objects, built before main in start-up order and
// destroyed in reverse at exit, and the program entry with its four start-up steps.
#include "engine/core/process.h"
#include "shell/program_start.h"
#include "shell/startup.h"

namespace {

const bool gProcessObjectsBuilt = (Oz3::BuildProcessObjects(programProcessObjects()), true);

}  // namespace

// The command line is not interpreted: arguments have no effect.
int main(int, char**) {
  startProgram();
  runApplication();
  Oz3::Exit();
}
