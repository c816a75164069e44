// Per frame on the recording device (which only counts): a 2 000-character caption wrapped
// and justified, laid out and drawn, beside drawing the same glyphs as one unwrapped line;
// a 1 000-item list flung and drawn, beside drawing the same visible cells directly; a list
// of three items on a 4 000 x 4 000 grid drawn, beside drawing its three cells directly.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "gui/control_env.h"
#include "gui/standard_controls.h"
#include "gui/sub_list.h"
#include "gui/text_label.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"

namespace {

// Holds the recording device, renderer, font, style and control environment the benchmarks draw
// with. CRender::SetCurrent and gRender are given addresses of its members, and the style and env
// point into it too, so a Frame must stay in place for as long as anything draws.
struct Frame {
  Frame() {
    device.logging = false;
    device.loadedSize = 32;
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
    render.InitWithCore(&core);
    Oz3::gRender = &render;
    Oz3::SetVirtualScreenSize(1024, 768);
    std::string table = "16 95\n";
    // One line for each code from 32 to 126, which makes the 95 in the heading line, so change
    // both together. The second number grows by 10 per code: code 65 gives "65 330 0 9", and only
    // the space ends in 4.
    for (int code = 32, x = 0; code <= 126; ++code, x += 10)
      table += std::to_string(code) + " " + std::to_string(x) + " 0 " + (code == 32 ? "4" : "9") + "\n";
    tools::WriteTextFile(dir.file("font.png"), "font");
    tools::WriteTextFile(dir.file("font.data"), table);
    font.Load(dir.file("font.png"), dir.file("font.data"));
    font.IsReady();
    TextStyle style;
    style.name = "normal";
    style.font = &font;
    styles.push_back(style);
    env.screenStyles = &styles;
    env.frame = {1024, 768, 1024, 768};
    RegisterStandardControls(registry);
  }
  oztest::RecordingDevice device;
  CRender core{""};
  Oz3::Render render;
  oztest::TempDir dir;
  Oz3::Font font;
  std::vector<TextStyle> styles;
  ControlEnv env;
  Super_Control::Registry registry;
};

// Built on the first call and shared from then on. Each benchmark reaches it before its timed
// loop, directly or through ListOf, so the setup is not measured.
Frame& TheFrame() {
  static Frame* frame = new Frame;  // kept to the end: the device outlives every image
  return *frame;
}

std::wstring Caption() {
  std::wstring text;
  const wchar_t* words[] = {L"brick ", L"paddle ", L"ball<space>speed ", L"bonus ", L"level<br>"};
  for (int i = 0; text.size() < 2000; ++i) text += words[i % 5];
  // The five pieces come to 45 characters, markup included, so 44 rounds give 1 980. Three more
  // pieces overshoot to 2 010, and the cut ends the text in "ball<sp", inside a tag.
  text.resize(2000);
  return text;
}

void BM_WrappedJustifiedCaption(benchmark::State& state) {
  Frame& f = TheFrame();
  TextLabel label;
  label.SetEnv(f.env);
  label.Configure("normal", 10, 10, 600, 4000, TextLabel::kJustify, TextLabel::kTop, true);
  const std::wstring text = Caption();
  for (auto _ : state) {
    f.render.BeginScreenFrame();
    // Set again in each pass so that the layout is timed along with the drawing.
    label.SetText(text);
    label.Draw(-1, -1, -1, -1);
    f.render.FinishFrame(false, false, 1, false);
  }
  state.counters["lines"] = static_cast<double>(label.lines.size());
}
BENCHMARK(BM_WrappedJustifiedCaption);

void BM_UnwrappedGlyphs(benchmark::State& state) {
  Frame& f = TheFrame();
  const std::wstring text = Caption();
  for (auto _ : state) {
    f.render.BeginScreenFrame();
    f.font.DrawString(text.c_str(), 10, 10, 0, 0, 255, 0xFFFFFFFF, 0, 1, -1, -1, -1, -1, 4096, 4096);
    f.render.FinishFrame(false, false, 1, false);
  }
}
BENCHMARK(BM_UnwrappedGlyphs);

// Makes a list control from layer records built in memory: cell picture, area and label, then one
// record per item in a sub-group. The settings are pasted into the list's own tag. LoadResources
// runs before the control is returned, which keeps that call out of the timed loops.
std::unique_ptr<Super_Control> ListOf(int items, const std::string& settings) {
  Frame& f = TheFrame();
  tools::WriteTextFile(f.dir.file("cell.png"), "cell");
  tools::WriteTextFile(f.dir.file("item.png"), "item");
  const std::string g = "<list name=l " + settings + ">";
  std::vector<LayerRecord> records;
  auto layer = [&](const std::string& name, const std::string& group, const std::string& image,
                   int x, int y, int w, int h) {
    LayerRecord r;
    r.name = name;
    r.groupPath = group;
    r.imageFile = image;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.visible = 1;
    records.push_back(r);
  };
  layer("<normal>", g, f.dir.file("cell.png"), 100, 100, 60, 40);
  // DrawCellsStraight repeats this 64 by 44 as its column and row steps, so the two must change
  // together.
  layer("<area>", g, "", 100, 100, 64, 44);
  layer("<label>", g, "", 100, 130, 60, 12);
  for (int i = 0; i < items; ++i)
    layer("<name=i" + std::to_string(i) + " description=item>", g + "/<set=all>",
          f.dir.file("item.png"), 0, 0, 20, 20);
  // Stands ahead of the control so that the environment is in place while the control is created
  // and loaded.
  ControlEnvScope scope(f.env);
  auto control = std::make_unique<Super_Control>();
  control->CreateFromLayers(records, f.registry);
  control->implementation->LoadResources();
  return control;
}

void BM_ThousandItemListScrolled(benchmark::State& state) {
  Frame& f = TheFrame();
  std::unique_ptr<Super_Control> control = ListOf(1000, "x=8 y=4 dx=-1 dy=4");
  // The cast is unchecked and relies on the list tag from ListOf having produced a Sub_List.
  auto* list = static_cast<Sub_List*>(control->implementation);
  int step = 0;
  for (auto _ : state) {
    // A fling to the right every 40 frames, run down in between.
    if (step++ % 40 == 0) list->velocityX = list->scrollColumn < 200 ? 12 : -12;
    f.env.SetPointer(0, 0, 0);
    f.render.BeginScreenFrame();
    list->Update();
    list->Draw();
    f.render.FinishFrame(false, false, 1, false);
  }
  state.counters["column"] = list->scrollColumn;
}
BENCHMARK(BM_ThousandItemListScrolled);

// The baseline: a list's cell picture, caption and item picture drawn straight for count
// cells, filling columns of rows cells.
void DrawCellsStraight(Sub_List* list, int count, int rows) {
  Frame& f = TheFrame();
  SpriteRef& cell = list->frameImages[list->normalIndex];
  // ListOf gives the items one and the same picture, so the first stands for the rest; the list
  // needs at least one item.
  SpriteRef& item = list->itemImages[0];
  f.render.BeginScreenFrame();
  for (int i = 0; i < count; ++i) {
    // Cell 5 with 4 rows lands in column 1, row 1: picture at 164,144, caption at 164,174, item at
    // 186,156. The item offsets 22 and 12 centre a 20 by 20 picture in a 64 by 44 area. As a
    // divisor, rows must not be 0.
    const int c = i / rows, r = i % rows;
    cell.Draw(100 + 64 * c, 100 + 44 * r, 0, 0, -1, -1);
    f.font.DrawString(L"item", 100 + 64 * c, 130 + 44 * r, 0, 0, 255, 0xFFFFFFFF, 0, 1, -1, -1, -1, -1, 4096, 4096);
    item.Draw(122 + 64 * c, 112 + 44 * r, 0, 0, -1, -1);
  }
  f.render.FinishFrame(false, false, 1, false);
}

void BM_VisibleCellsOnly(benchmark::State& state) {
  std::unique_ptr<Super_Control> control = ListOf(1000, "x=8 y=4 dx=-1 dy=4");
  auto* list = static_cast<Sub_List*>(control->implementation);
  for (auto _ : state) DrawCellsStraight(list, 32, 4);
}
BENCHMARK(BM_VisibleCellsOnly);

// Only three of the 16 000 000 grid places have an item, so a Draw that visited the empty ones
// would stand out against BM_ThreeCellsOnly.
void BM_ThreeItemsOnAWideGrid(benchmark::State& state) {
  Frame& f = TheFrame();
  std::unique_ptr<Super_Control> control = ListOf(3, "x=4000 y=4000 dx=-1 dy=-1");
  auto* list = static_cast<Sub_List*>(control->implementation);
  for (auto _ : state) {
    f.render.BeginScreenFrame();
    list->Draw();
    f.render.FinishFrame(false, false, 1, false);
  }
}
BENCHMARK(BM_ThreeItemsOnAWideGrid);

void BM_ThreeCellsOnly(benchmark::State& state) {
  std::unique_ptr<Super_Control> control = ListOf(3, "x=4000 y=4000 dx=-1 dy=-1");
  auto* list = static_cast<Sub_List*>(control->implementation);
  for (auto _ : state) DrawCellsStraight(list, 3, 2);
}
BENCHMARK(BM_ThreeCellsOnly);

}  // namespace
