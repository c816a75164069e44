/*
 * Builds a screen group by group and notes, for controls with a known flat colour, a point and the
 * colour expected there. The two layer helpers make plain records that the writer collects in call
 * order. Probes go back through the caller's ControlsScreen, which also carries the font paths
 * from the building step to the writing step. Rectangles, tag values and probes depend on each
 * other, so a layer and its probe have to change together.
 */
#include "tools/screen_writer_controls.h"

#include <filesystem>

#include "tools/font_writer.h"

namespace tools {

ScreenLayer MarkLayer(const std::string& name, int x, int y, int width, int height) {
  ScreenLayer layer;
  layer.name = name;
  layer.x = x;
  layer.y = y;
  layer.width = width;
  layer.height = height;
  layer.image.kind = LayerImage::Kind::kNone;
  return layer;
}

ScreenLayer FlatLayer(const std::string& name, int x, int y, int width, int height,
                      uint32_t rgba) {
  // The mark's kind is kNone, so it has to be replaced here or no picture file would be written.
  ScreenLayer layer = MarkLayer(name, x, y, width, height);
  layer.image.kind = LayerImage::Kind::kFlat;
  layer.image.colour = rgba;
  return layer;
}

ScreenWriter ControlsScreenWriter(ControlsScreen& places) {
  constexpr uint32_t kNavy = 0x102040FF, kGrey = 0x808080FF, kRed = 0xE02020FF,
                     kGreen = 0x20C020FF, kYellow = 0xF0F020FF, kCyan = 0x20E0E0FF,
                     kMagenta = 0xE020E0FF, kWhite = 0xFFFFFFFF, kOrange = 0xF08020FF,
                     kBlue = 0x2040F0FF, kBlack = 0x000000FF, kTrack = 0x404040FF;
  // Set before Style reads the paths. Clearing the probes keeps a reused ControlsScreen from
  // collecting duplicates.
  places.fontImage = "fonts/menu.png";
  places.glyphTable = "fonts/menu.data";
  places.probes.clear();
  ScreenWriter w(ControlsScreen::kWidth, ControlsScreen::kHeight);
  w.Style({"normal", places.fontImage, places.glyphTable});

  w.BeginGroup("<background>");
  // The other resolutions are grey and only 640x480 is navy, so a wrongly chosen background shows
  // in the probe.
  for (const char* res : {"1024x768", "1280x720", "other"})
    w.Layer(FlatLayer(std::string("<res=") + res + ">", 0, 0, 640, 480, kGrey));
  w.Layer(FlatLayer("<res=640x480>", 0, 0, 640, 480, kNavy));
  w.EndGroup();
  places.probes.push_back({"background", 600, 20, kNavy});

  w.BeginGroup("<label name=title text=Controls align=center>");
  w.Layer(MarkLayer("<label>", 20, 10, 260, 30));
  w.EndGroup();

  w.BeginGroup("<button name=ok link=next text=OK>");
  w.Layer(FlatLayer("<normal>", 20, 60, 100, 40, kRed));
  w.Layer(FlatLayer("<clicked>", 20, 60, 100, 40, kGreen));
  w.Layer(MarkLayer("<label>", 20, 70, 100, 20));
  w.EndGroup();
  // Five pixels in from the corner, above the label's top at y 70, so the point stays clear of the
  // text's rectangle.
  places.probes.push_back({"button", 25, 65, kRed});

  w.BeginGroup("<checkbox name=sound on>");
  w.Layer(FlatLayer("<normal>", 140, 60, 40, 40, kGrey));
  w.Layer(FlatLayer("<clicked>", 140, 60, 40, 40, kGreen));
  w.EndGroup();
  // The tag says "on", so the clicked layer's green is expected, not the grey of the normal one.
  places.probes.push_back({"checkbox", 160, 80, kGreen});

  // Both radios share group g and only the first is on. They stand 50 pixels apart, which puts
  // their centres at x 220 and 270.
  for (int i = 0; i < 2; ++i) {
    w.BeginGroup(std::string("<radio name=r") + char('1' + i) + " group=g" + (i ? "" : " on") + ">");
    w.Layer(FlatLayer("<normal>", 200 + 50 * i, 60, 40, 40, kGrey));
    w.Layer(FlatLayer("<clicked>", 200 + 50 * i, 60, 40, 40, kGreen));
    w.EndGroup();
  }
  places.probes.push_back({"checked radio", 220, 80, kGreen});
  places.probes.push_back({"unchecked radio", 270, 80, kGrey});

  w.BeginGroup("<slider name=music val=0.5>");
  w.Layer(FlatLayer("<background>", 20, 125, 200, 10, kTrack));
  w.Layer(FlatLayer("<slider>", 20, 120, 20, 20, kYellow));
  w.Layer(MarkLayer("<area>", 20, 125, 200, 10));
  w.Layer(FlatLayer("<down_normal>", 0, 120, 16, 20, kWhite));
  w.Layer(FlatLayer("<up_normal>", 224, 120, 16, 20, kWhite));
  w.EndGroup();
  // With val 0.5 the thumb's left edge is expected at 20 + 0.5 * 200 = 120, so x 130 is its
  // middle. The track probe at x 60 lies well to the left of it.
  places.probes.push_back({"slider thumb", 130, 130, kYellow});
  places.probes.push_back({"slider track", 60, 130, kTrack});

  w.BeginGroup("<progressbar name=load val=0.5 type=discrete clickable>");
  w.Layer(MarkLayer("<area>", 20, 160, 200, 20));
  w.Layer(FlatLayer("<object>", 20, 160, 20, 20, kCyan));
  w.Layer(MarkLayer("<next>", 45, 160, 20, 20));
  w.EndGroup();
  // Object and next marker are 25 pixels apart, so 200 pixels hold 8 cells and val 0.5 fills 4.
  // Cell 4 covers x 95 to 114, the first gap 40 to 44, and the empty cell 5 starts at 120.
  places.probes.push_back({"progress cell 4", 105, 170, kCyan});
  places.probes.push_back({"progress gap", 42, 170, kNavy});
  places.probes.push_back({"progress empty cell", 130, 170, kNavy});

  w.BeginGroup("<list name=levels x=3 y=1 dx=-1 dy=1 collection=levels>");
  w.Layer(FlatLayer("<normal>", 20, 200, 56, 40, kWhite));
  w.Layer(FlatLayer("<clicked>", 20, 200, 56, 40, kGreen));
  w.Layer(MarkLayer("<area>", 20, 200, 60, 40));
  w.Layer(FlatLayer("<right_normal>", 204, 200, 16, 40, kWhite));
  // This group is nested in the list's, so two EndGroup calls follow. Its name matches the list's
  // collection tag.
  w.BeginGroup("<set=levels>");
  w.Layer(FlatLayer("<name=one description=\"Level one\">", 0, 0, 20, 20, kMagenta));
  w.Layer(FlatLayer("<name=two description=\"Level two\">", 0, 0, 20, 20, kBlue));
  w.EndGroup();
  w.EndGroup();
  // The probes assume cells 60 pixels apart, as wide as the area: x 20, 80 and 140. Items are
  // expected around the cell centres, 50 and 110, which leaves the first cell's corner white. With
  // two items the third cell stays background.
  places.probes.push_back({"list cell 1", 25, 205, kWhite});
  places.probes.push_back({"list item 1", 50, 220, kMagenta});
  places.probes.push_back({"list item 2", 110, 220, kBlue});
  places.probes.push_back({"list empty cell", 145, 205, kNavy});

  w.BeginGroup("<canvas name=map>");
  w.Layer(FlatLayer("<canvas>", 300, 60, 100, 100, kOrange));
  w.EndGroup();
  places.probes.push_back({"canvas", 350, 110, kOrange});

  w.BeginGroup("<inventory name=bag>");
  w.Layer(FlatLayer("<inventory>", 300, 200, 60, 60, kTrack));
  w.Layer(FlatLayer("<object>", 420, 200, 40, 40, kRed));
  w.Layer(MarkLayer("<area>", 310, 210, 40, 40));
  w.EndGroup();
  // The slot probe sits in the 10 pixel rim outside the area; the object's is the centre of its
  // own layer, away from the slot.
  places.probes.push_back({"inventory slot", 305, 205, kTrack});
  places.probes.push_back({"inventory object", 440, 220, kRed});

  w.BeginGroup("<textbox name=player focus max=12>");
  w.Layer(FlatLayer("<normal>", 300, 300, 200, 30, kBlack));
  w.Layer(MarkLayer("<area>", 300, 300, 200, 30));
  w.Layer(MarkLayer("<label>", 305, 305, 190, 20));
  w.EndGroup();
  // The label's rectangle ends at y 324, so this point is just below the text but still on the
  // black box.
  places.probes.push_back({"text box", 490, 325, kBlack});

  w.BeginGroup("<cursor>");
  w.Layer(FlatLayer("<normal>", 0, 0, 12, 12, kWhite));
  w.Layer(MarkLayer("<center>", 2, 2, 1, 1));
  w.EndGroup();
  return w;
}

bool WriteControlsScreen(const std::string& folder, ControlsScreen& places) {
  // Has to run first: it fills in the font paths used below.
  const ScreenWriter writer = ControlsScreenWriter(places);
  std::error_code error;
  // For "menus/main" the fonts go to "menus/fonts". Pass the folder without a trailing slash, as
  // parent_path would then give back the folder itself.
  const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
  std::filesystem::create_directories(parent / "fonts", error);
  // The font is written only if the screen was, and the result is true only if both succeed.
  return writer.Write(folder) && WriteFont((parent / places.fontImage).string(),
                                           (parent / places.glyphTable).string(),
                                           FontForm::kText);
}

}  // namespace tools
