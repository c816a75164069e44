#include "engine/core/process.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Oz3 {
namespace {

std::span<const ProcessObject> gTable;

void DestroyProcessObjects() {
  for (size_t i = gTable.size(); i-- > 0;) {
    if (gTable[i].destroy) gTable[i].destroy();
  }
  gTable = {};
}

// Plain array: it must outlive every exit-time destructor that could add a step.
constexpr int kMaxShutdownSteps = 16;
void (*gShutdownSteps[kMaxShutdownSteps])();
int gShutdownStepCount = 0;

}  // namespace

void BuildProcessObjects(std::span<const ProcessObject> table) {
  gTable = table;
  for (const ProcessObject& row : table) {
    if (row.build) row.build();
  }
  // Registered after the rows are built: the standard library runs it after the
  // destructors of everything made later, and before those of statics made earlier.
  std::atexit(&DestroyProcessObjects);
}

void AddShutdownStep(void (*step)()) {
  for (int i = 0; i < gShutdownStepCount; ++i) {
    if (gShutdownSteps[i] == step) return;
  }
  if (gShutdownStepCount == kMaxShutdownSteps) {
    std::fprintf(stderr, "engine: too many shutdown steps\n");
    std::abort();
  }
  gShutdownSteps[gShutdownStepCount++] = step;
}

void RunShutdownSteps() {
  while (gShutdownStepCount > 0) {
    void (*step)() = gShutdownSteps[--gShutdownStepCount];
    step();
  }
}

void Exit() { Exit(0); }

void Exit(int status) {
  RunShutdownSteps();
  std::fflush(stdout);
  std::exit(status);
}

int GetPlatform() { return 1; }

void CheckLowerLayerSizes(const LowerLayerSizes& required, const LowerLayerSizes& reported) {
  if (required.render == reported.render && required.object == reported.object &&
      required.image == reported.image)
    return;
  std::fputs("FIX THIS:\n", stderr);
  std::printf("#define SIZEOF_RENDER\t%d\t// was: %d\n", required.render, reported.render);
  std::printf("#define SIZEOF_OBJECT\t%d\t// was: %d\n", required.object, reported.object);
  std::printf("#define SIZEOF_IMAGE\t%d\t// was: %d\n", required.image, reported.image);
  std::fflush(stdout);
  std::abort();
}

}  // namespace Oz3
