/*
 * Loads the models and texts of worlds 1 to 4 up front and frees them again. A preload fills one
 * slot per world with three new models, which the slot owns, and with the lists parsed from the
 * world's text files. Releasing deletes the owned models and resets the game's current-world
 * pointers, so a world has to be assigned again before those are used.
 */
#include "game/world_assets.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/render/model_handle.h"
#include "game/game.h"
#include "game/map_file.h"
#include "game/world_text.h"

namespace Brixel {

bool loadWorldModels(int world, Oz3::Model* backgrounds, Oz3::Model* elements, Oz3::Model* boards) {
  Oz3::gDebug << "Loading world " << world << "...\n";
  if (world < 1 || world > 4) return false;
  const std::string prefix = "Data/data_pc/W" + std::to_string(world) + "_";
  const std::pair<Oz3::Model*, const char*> files[] = {
      {backgrounds, "backgrounds.3DN"}, {elements, "elements.3DN"}, {boards, "boards.3DN"}};
  std::error_code ec;
  // All files are checked before the first Unload, so a missing one leaves the models as they
  // were. A null model is skipped here and below.
  for (const auto& [model, name] : files)
    if (model && !std::filesystem::is_regular_file(prefix + name, ec)) return false;
  for (const auto& [model, name] : files) {
    if (!model) continue;
    model->Unload();
    model->Load((prefix + name).c_str(), 0);
  }
  return true;
}

}  // namespace Brixel

Brixel::MapFault game_Brixel_Base::preloadAllMaps(Brixel::LoadProgress* progress) {
  return Brixel::preloadMaps(mapTable, progress);
}

void game_Brixel_Base::preloadWorldAssets(Brixel::LoadProgress* progress) {
  std::printf("Preloading world assets\n");
  // An earlier preload goes first: assign alone would drop its pointers and leak the owned models.
  if (!worldAssets.empty()) releaseWorldAssets();
  worldAssets.assign(4, Brixel::WorldAssets{});
  for (int w = 1; w <= 4; ++w) {
    std::printf("\tLoading assets for world %d... ", w);
    Brixel::WorldAssets& a = worldAssets[size_t(w) - 1];
    a.backgrounds = new Oz3::Model;
    a.elements = new Oz3::Model;
    a.boards = new Oz3::Model;
    a.ownsModels = true;
    // This result covers the models only; the two text files report through hasAnims and
    // hasColours.
    bool ok = Brixel::loadWorldModels(w, a.backgrounds, a.elements, a.boards);
    // The world's texts come with its scenes, so that starting a map reads no file.
    a.hasAnims = Brixel::loadTriggerAnims(w - 1, a.anims);
    a.hasColours = Brixel::loadExplosionColours(w - 1, a.colours);
    std::printf(ok ? "ok\n" : "FAILED!\n");
    if (progress) progress->advance(5);
  }
}

void game_Brixel_Base::releaseWorldAssets() {
  std::printf("Releasing world assets\n");
  for (Brixel::WorldAssets& a : worldAssets) {
    if (!a.ownsModels) continue;
    for (Oz3::Model* m : {a.backgrounds, a.elements, a.boards}) delete m;  // unloads
  }
  worldAssets.clear();
  // The current world's models are gone with them: the next map assigns its world anew.
  worldBackgrounds = worldElements = worldBoards = nullptr;
  loadedWorld = -1;
}
