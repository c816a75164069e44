// The map choice screen: four worlds, ten pages of 25 cells each (an eleventh with map 251
// when "group5" is pressed), one rendered thumbnail per cell, the gold medal on completed
// maps, and Play once a cell is chosen. Thumbnails appear one per update step and stay
// cached for the rest of the run.
#include <string>

#include "engine/render/bitmap.h"
#include "engine/window/window.h"
#include "gui/gui_manager.h"
#include "shell/save_data.h"
#include "shell/super_project.h"

namespace {

constexpr int kShown = 2;
constexpr int kCompleted = 3;
constexpr const char* kScreen = "menu_chooseGame/";

std::string control(const char* name, int n = 0) {
  std::string path = std::string(kScreen) + name;
  if (n > 0) path += std::to_string(n);
  return path;
}

std::string cellButton(int n) { return SuperProject_PC::kChooseGameCell + std::to_string(n); }

}  // namespace

void SuperProject_PC::updateChooseGame() {
  // The pager comes with the menu start-up; before it there is no grid to drive.
  if (!mapPager) return;

  if (gui->screenSwitched) {
    gui->DisableControl(control("btnR"));
    for (int n = 1; n <= kThumbnailCount; ++n) gui->SetControlPressed(control("map_view", n), false);
    mapPager->setPageCount(kWorldPages);
    mapPager->setPage(1);
    gui->SetControlPressed(control("world", 1), true);
    world = 1;
    levelMode = 0;
    refreshMapGrid(1, false);
    Oz3::SetCursorVisible(true);
  }

  if (gui->GetCurrentScreenState() != kShown) return;

  mapPager->update();
  mapPager->setPageCount(gui->IsControlPressed(control("group5")) ? kExtraPage : kWorldPages);
  bool worldChanged = false;
  for (int w = 1; w <= 4; ++w) {
    if (!gui->IsControlPressed(control("world", w))) continue;
    if (world != w) {
      mapPager->setPage(1);
      worldChanged = true;
    }
    world = static_cast<int8_t>(w);
  }
  if (worldChanged)
    refreshMapGrid(world, true);
  else if (mapPager->takeChanged())
    refreshMapGrid(world, false);

  // A page turn releases nothing and a hidden radio stays pressed, so a cell chosen on page
  // 10 is still down on page 11: only the cells the page shows count.
  const int page = mapPager->getPage();
  const int cells = page < kExtraPage ? kMapsPerPage : 1;
  int chosen = 0;
  for (int n = 1; n <= cells; ++n)
    if (gui->IsControlPressed(cellButton(n))) chosen = n;
  if (chosen == 0) {
    map = 255;
    gui->DisableControl(kChooseGamePlay);
  } else {
    map = static_cast<uint8_t>((page - 1) * kMapsPerPage + chosen);
    gui->EnableControl(kChooseGamePlay);
  }

  if (thumbNext <= thumbLast) {
    renderNextThumbnail();
    // The render took its time: the loop is not to catch it up.
    tick = static_cast<int32_t>(host().ticks60());
  }
}

void SuperProject_PC::refreshMapGrid(int w, bool deselect) {
  const int page = mapPager ? mapPager->getPage() : 1;
  SaveData::instance().getProfile(profileSlot, profileCopy);
  thumbNext = 1;
  thumbLast = page < kExtraPage ? kMapsPerPage : 1;
  thumbMap = page * kMapsPerPage - (kMapsPerPage - 1);
  thumbWorld = w;
  for (int n = 1; n <= kThumbnailCount; ++n) {
    const std::string view = control("map_view", n), cell = cellButton(n);
    if (page < kExtraPage || n == 1) {
      gui->UnhideControl(view);
      gui->UnhideControl(cell);
      gui->SetControlImage(view, &thumbnailPlaceholders[static_cast<size_t>(n - 1)]);
    } else {
      gui->HideControl(view);
      gui->HideControl(cell);
    }
    gui->HideControl(control("mark", n));
  }
  // After a page turn the handler has taken the flag already: only a change it has not seen
  // (entry, a world switch) or deselect lets go of the chosen cell.
  const bool changed = mapPager && mapPager->takeChanged();
  if (changed || deselect)
    for (int n = 1; n <= kThumbnailCount; ++n) gui->SetControlPressed(cellButton(n), false);
  // The cached thumbnails all at once, then the first missing one.
  while (renderNextThumbnail()) {
  }
}

bool SuperProject_PC::renderNextThumbnail() {
  if (thumbNext > thumbLast) return false;
  const int index = thumbnailIndex(thumbWorld, thumbMap);
  const int cell = thumbNext;
  const int shownMap = thumbMap;
  ++thumbNext;
  ++thumbMap;
  if (index < 0 || index >= kMapCount || cell < 1 || cell > kThumbnailCount) return false;

  Oz3::Bitmap*& entry = thumbnailCache[static_cast<size_t>(index)];
  const bool cached = entry != nullptr;
  if (!cached) {
    auto* image = new Oz3::Bitmap;
    image->CreateTarget(thumbnailWidth, thumbnailHeight);
    if (!renderMapImage(thumbWorld, shownMap, kMapThumbnail, image)) {
      // Nothing drew it (no game yet): the placeholder stays, and a later visit tries again.
      delete image;
      return false;
    }
    entry = image;
  }
  const std::string view = control("map_view", cell);
  gui->SetControlImage(view, entry);
  gui->UnhideControl(view);
  gui->UnhideControl(cellButton(cell));
  if (profileCopy.getMapResult(thumbWorld, shownMap) == kCompleted) {
    const std::string mark = control("mark", cell);
    gui->UnhideControl(mark);
    gui->SetControlImage(mark, &medalGold);
  }
  return cached;
}

void SuperProject_PC::freeThumbnails() {
  // The canvases borrow the thumbnails: they get their placeholders back before the
  // thumbnails go, so none is left pointing at a deleted bitmap.
  if (gui)
    for (int n = 1; n <= kThumbnailCount; ++n)
      gui->SetControlImage(control("map_view", n),
                           &thumbnailPlaceholders[static_cast<size_t>(n - 1)]);
  for (Oz3::Bitmap*& thumbnail : thumbnailCache) {
    delete thumbnail;
    thumbnail = nullptr;
  }
}
