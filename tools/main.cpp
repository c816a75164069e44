// brixel-data: the command-line front end of the data writers.
//   brixel-data demo <folder>     writes the demo data tree the game runs on
//   brixel-data font <image> <data> [text|codes] [pixel size]
//   brixel-data image <file> <width> <height> [RRGGBBAA]   a plain picture of one colour
//   brixel-data scene <file.3dn>  writes the sample scene with its library and side file
//   brixel-data lint <file.3dn>   lists what in a scene will load but draw wrongly
//   brixel-data validate-maps <folder>  checks maps 0001-1001.map in a folder
//   brixel-data xm <file> [0-4]   writes a demo music module (0 the menu's, 1-4 the worlds')
//   brixel-data fuzz-seeds <dir>  writes small valid inputs for every fuzz target
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/byte_writer.h"
#include "tools/demo_tree.h"
#include "tools/font_writer.h"
#include "tools/fuzz_seeds.h"
#include "tools/image_writer.h"
#include "tools/map_writer.h"
#include "tools/sample_scene.h"
#include "tools/scene_lint.h"
#include "tools/xm_writer.h"

namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);  // arguments after the command name
};

int RunDemo(int argc, char** argv) {
  if (argc != 1) return 2;
  if (!tools::WriteDemoTree(argv[0])) {
    std::fprintf(stderr, "brixel-data: could not write the demo tree to %s\n", argv[0]);
    return 1;
  }
  return 0;
}

int RunFont(int argc, char** argv) {
  if (argc < 2 || argc > 4) return 2;
  tools::FontForm form = tools::FontForm::kText;
  if (argc >= 3) {
    if (std::strcmp(argv[2], "codes") == 0) form = tools::FontForm::kCodeList;
    else if (std::strcmp(argv[2], "text") != 0) return 2;
  }
  tools::FontSpec spec;
  if (argc == 4) spec.pixelSize = std::atoi(argv[3]);
  if (spec.pixelSize < 4 || spec.pixelSize > 256) return 2;
  if (!tools::WriteFont(argv[0], argv[1], form, spec)) {
    std::fprintf(stderr, "brixel-data: could not write the font %s / %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}

int RunImage(int argc, char** argv) {
  if (argc < 3 || argc > 4) return 2;
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  if (width < 1 || width > 16384 || height < 1 || height > 16384) return 2;
  uint32_t colour = 0xFFFFFFFF;
  if (argc == 4) {
    char* end = nullptr;
    colour = static_cast<uint32_t>(std::strtoul(argv[3], &end, 16));
    if (std::strlen(argv[3]) != 8 || *end) return 2;
  }
  if (!tools::WritePicture(argv[0], tools::Picture(width, height, colour))) {
    std::fprintf(stderr, "brixel-data: could not write the picture %s\n", argv[0]);
    return 1;
  }
  return 0;
}

int RunXm(int argc, char** argv) {
  if (argc < 1 || argc > 2) return 2;
  const int variant = argc == 2 ? std::atoi(argv[1]) : 0;
  if (variant < 0 || variant > 4) return 2;
  if (!tools::WriteFile(argv[0], tools::WriteXm(tools::DemoModule(variant)))) {
    std::fprintf(stderr, "brixel-data: could not write the module %s\n", argv[0]);
    return 1;
  }
  return 0;
}

int RunScene(int argc, char** argv) {
  if (argc != 1) return 2;
  if (!tools::WriteScene(argv[0], tools::SampleScene())) {
    std::fprintf(stderr, "brixel-data: could not write the scene %s\n", argv[0]);
    return 1;
  }
  return 0;
}

int RunLint(int argc, char** argv) {
  if (argc != 1) return 2;
  auto problems = tools::LintSceneFile(argv[0]);
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  return problems.empty() ? 0 : 1;
}

int RunFuzzSeeds(int argc, char** argv) {
  if (argc != 1) return 2;
  if (!tools::WriteFuzzSeeds(argv[0])) {
    std::fprintf(stderr, "brixel-data: could not write the fuzz seeds to %s\n", argv[0]);
    return 1;
  }
  return 0;
}

int RunValidateMaps(int argc, char** argv) {
  if (argc != 1) return 2;
  std::string report;
  int bad = BrixelData::validateMapDir(argv[0], report);
  std::fputs(report.c_str(), stdout);
  std::printf("%d of 1001 maps broken\n", bad);
  return bad == 0 ? 0 : 1;
}

const Command kCommands[] = {
    {"demo", "demo <folder>", &RunDemo},
    {"font", "font <image.png> <data> [text|codes] [pixel size]", &RunFont},
    {"image", "image <file.png|.bmp|.tga|.jpg> <width> <height> [RRGGBBAA]", &RunImage},
    {"scene", "scene <file.3dn>", &RunScene},
    {"lint", "lint <file.3dn>", &RunLint},
    {"validate-maps", "validate-maps <folder>", &RunValidateMaps},
    {"xm", "xm <file> [0-4]", &RunXm},
    {"fuzz-seeds", "fuzz-seeds <dir>", &RunFuzzSeeds},
};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  brixel-data %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) == 0) {
      int rc = c.run(argc - 2, argv + 2);
      return rc == 2 ? Usage() : rc;
    }
  }
  return Usage();
}
