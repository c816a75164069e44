/*
 * Turns a value into a row of cell pictures and, on a clickable discrete bar, a click back into a
 * value. Init reads rectangles from the layers, Cells works out from area, gap and value what Draw
 * paints, and Update hands a button release to ClickAt, which writes value. The area and next
 * layers lend their positions and sizes and are not loaded as pictures.
 */
#include "gui/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void Sub_ProgressBar::Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) {
  bool hasNext = false;
  for (const LayerRecord& record : records) {
    MarkupTag layer;
    layer.Parse(record.name.c_str());
    if (layer.Has("background", nullptr)) background = From(record);
    if (layer.Has("object", nullptr)) cell = From(record);
    if (layer.Has("area", nullptr)) area = From(record);
    if (layer.Has("next", nullptr)) {
      next = From(record);
      hasNext = true;
    }
    if (layer.Has("label", nullptr)) hasCaption = true;
  }
  discrete = tag.Has("type", "discrete") ? 1 : 0;
  clickable = tag.Has("clickable", nullptr);
  if (hasCaption) SetUpCaption(caption, this, records, tag, *env);
  // Needs area and cell, so it waits until the loop has seen the layers in whatever order they
  // come. With area at 10, next at 35 and a cell 20 wide the gap is 5; overlapping cells give a
  // negative one.
  if (hasNext) gap = next.x - area.x - cell.width;
  if (tag.Has("val", nullptr)) value = static_cast<float>(TagNumber(tag.Get("val", 0)));
}

std::vector<Sub_ProgressBar::Cell> Sub_ProgressBar::Cells() const {
  std::vector<Cell> cells;
  const int pitch = cell.width + gap;
  // A pitch of 0 or less never moves on: no cells at all then.
  if (pitch <= 0) return cells;
  // Bounded to the area: a value far out of range would overflow the conversion, and past
  // 1 it would only draw cells outside the bar.
  const int fill = ClampToInt(std::ceil(static_cast<float>(area.width) * value), -1,
                              std::max(area.width, 0));
  const int end = area.x + fill;
  int x = area.x;
  // With a negative gap the next cell covers part of this one, so a cell counts as whole once its
  // uncovered part fits.
  const int overlap = std::min(gap, 0);
  // With area.x 10, width 100, cells 20 wide, no gap and value 0.5, end is 60: cells go in at 10
  // and 30, the one at 50 would reach 70 and ends the loop, and a continuous bar adds it cut to
  // 10.
  while (x + cell.width + overlap <= end) {
    cells.push_back({x, -1});
    x += pitch;
  }
  if (!discrete && end - x >= 0) cells.push_back({x, end - x});
  return cells;
}

void Sub_ProgressBar::Draw() {
  background.Draw(background.x, background.y, 0, 0, -1, -1);
  for (const Cell& c : Cells()) cell.Draw(c.x, area.y, 0, 0, c.sourceWidth, -1);
  if (hasCaption) caption.Draw(-1, -1, -1, -1);
}

void Sub_ProgressBar::ClickAt(float fx, float fy) {
  const int px = ClampToInt(fx), py = ClampToInt(fy);
  if (!(area.x <= px && px <= area.x + area.width && area.y <= py && py <= area.y + area.height))
    return;
  const int w = area.width + std::min(gap, 0);
  // An empty area or a cell without width would divide by zero.
  if (w <= 0 || cell.width + gap <= 0) return;
  const float fraction = static_cast<float>(cell.width + gap) / static_cast<float>(w);
  const float rel = static_cast<float>(px - area.x) / static_cast<float>(w);
  std::printf("relX: %f ", rel);
  // A click past the value fills up to and including the clicked cell, one inside the filled part
  // empties that cell. With five cells and rel 0.5 the quotient is 2.5: from value 0 it becomes 3
  // cells (0.6), from 0.8 it becomes 2 (0.4).
  const float n = value < rel ? std::ceil(rel / fraction) : std::floor(rel / fraction);
  value = std::min(1.0f, n * fraction);
  std::printf("value: %f \n", value);
}

void Sub_ProgressBar::Update() {
  if (!discrete || !clickable) return;
  if (env->EngineButtons() != 0 || env->EnginePrevButtons() == 0) return;
  ClickAt(env->pointer.prevX, env->pointer.prevY);
}

void Sub_ProgressBar::LoadResources() {
  background.Load();
  cell.Load();
}

void Sub_ProgressBar::UnloadResources() {
  background.Unload();
  cell.Unload();
}
