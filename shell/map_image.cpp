// A map drawn by the game object itself into an off-screen image: the thumbnails of the map
// choice and the level-mode preview. The scene is rendered at full size first and then
// scaled into the smaller target.
#include <cstdint>

#include "engine/render/bitmap.h"
#include "engine/render/irender.h"
#include "game/game.h"
#include "gui/gui_manager.h"
#include "shell/super_project.h"

namespace {

constexpr int kUnitScale = 4096;  // 1.0 for Bitmap::Draw
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kBlendAlpha = 1;

// Keeps the game's thumbnail view for the length of one render, whatever way it is left.
class PreviewScope {
 public:
  explicit PreviewScope(game_Brixel_Base& game) : game_(game) { game_.previewMode = true; }
  ~PreviewScope() { game_.previewMode = false; }
  PreviewScope(const PreviewScope&) = delete;
  PreviewScope& operator=(const PreviewScope&) = delete;

 private:
  game_Brixel_Base& game_;
};

int scaleFactor(int targetSide, int sceneSide) {
  if (sceneSide <= 0) return kUnitScale;
  return static_cast<int>(static_cast<int64_t>(kUnitScale) * targetSide / sceneSide);
}

}  // namespace

Oz3::Bitmap* SuperProject_PC::renderMapImage(int world, int map, int mode, Oz3::Bitmap* target) {
  auto* game = dynamic_cast<game_Brixel_Base*>(gGame);
  if (!game) return nullptr;
  // Map 251 is asked for in every world: the grid's eleventh page names it.
  if (world < 1 || world > 4 || map < 1 || map > 251) return nullptr;

  PreviewScope preview(*game);
  game->setMap(world, map, true);
  if (gui) gui->fadesEnabled = false;
  if (Oz3::gRender) Oz3::gRender->SetFade(0.0f, 0);

  Oz3::Bitmap* sized = nullptr;
  if (mode == kMapPreview) {
    if (!target) target = &previewTarget;
    sized = target;
  } else if (mode == kMapThumbnail) {
    // Each cell has a shared target of its own; they all have the thumbnail size.
    sized = &thumbnailTargets[static_cast<size_t>((map - 1) % kThumbnailCount)];
    if (!target) target = sized;
  } else {
    if (gui) gui->fadesEnabled = true;
    return nullptr;
  }

  game->drawToTarget(&sceneTarget, 0);

  if (Oz3::gRender) Oz3::gRender->BeginBitmapFrame(target);
  const int scaleX = scaleFactor(sized->GetWidth(), sceneTarget.GetWidth());
  const int scaleY = scaleFactor(sized->GetHeight(), sceneTarget.GetHeight());
  sceneTarget.Draw(0, 0, 0, 0, -1, -1, 255, 0, kWhite, kBlendAlpha, 0, 0, scaleX, scaleY);
  if (Oz3::gRender) Oz3::gRender->FinishFrame(true, true, 1, false);

  if (mode == kMapPreview && gui) {
    // The preview shows at once on the screen it belongs to.
    gui->fadesEnabled = true;
    if (Oz3::gRender) Oz3::gRender->BeginScreenFrame();
    gui->Draw();
    if (Oz3::gRender) Oz3::gRender->FinishFrame(true, true, 1, false);
  }

  if (gui) gui->fadesEnabled = true;
  return target;
}
