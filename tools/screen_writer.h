// Writes menu screen folders: "layers_QV.txt", the PNG of each layer and, when the screen
// has curves, "paths.txt", from a short description.
//
// layers_QV.txt, as the image editor's export gives it:
//   "<width> <height> 1"                       the design size
//   "groupBegin `<group name>`"                 ("g" in column 0, "B" in column 5)
//   "groupEnd"                                  ("E" in column 5)
//   "layer `<image>` `<name>` x y w h 0 0 0 <blend> <visible>"
// Exactly one blank stands between the two back-quoted texts and between the nine fields.
// Group and layer names carry the mark-up tags, "<button name=ok>".
//
// paths.txt: the path count, then per path its name line, its segment count and per
// segment "closed points" and one line of seven numbers per point (point, two handles as
// stored, i.e. a third of their length, and the length of the piece to the next point).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/image_writer.h"

namespace tools {

// What a layer's picture shows; colours are RGBA (0xRRGGBBAA).
struct LayerImage {
  enum class Kind {
    kNone,      // no picture file is written (style and marker layers)
    kFlat,      // one colour
    kFrame,     // a border of `thickness` pixels in colour2 around colour
    kRounded,   // a rounded button: colour inside, colour2 on its rim, corners clear
    kGradient,  // colour at the top to colour2 at the bottom
    kSymbol,    // a text-free symbol in colour2 on colour
    kPicture,   // `picture`, drawn elsewhere, as it is
  };
  enum class Symbol { kArrowUp, kArrowDown, kArrowLeft, kArrowRight, kCheck, kCross, kDot };

  Kind kind = Kind::kFlat;
  uint32_t colour = 0xFFFFFFFF;
  uint32_t colour2 = 0x000000FF;
  int thickness = 2;  // frame border, rounded radius
  Symbol symbol = Symbol::kDot;
  std::shared_ptr<const Picture> picture;
};

struct ScreenLayer {
  std::string name;       // the layer's mark-up: "<normal>", "<label style=title>"
  std::string imageFile;  // empty: "layer_<index>.png"
  int x = 0, y = 0, width = 0, height = 0;
  std::string blendMode = "BlendMode.NORMAL";
  bool visible = true;  // image-state layers (area, clicked, over, disabled) are always written visible
  LayerImage image;
};

struct ScreenPathPoint {
  float x = 0, y = 0;
  float inX = 0, inY = 0, outX = 0, outY = 0;  // handles as the file stores them
  float length = 0;
};

struct ScreenPathSegment {
  bool closed = false;
  std::vector<ScreenPathPoint> points;
};

struct ScreenPath {
  std::string name;  // may hold blanks
  std::vector<ScreenPathSegment> segments;
};

// A style layer's tag. "font" and "data" are relative to the screen folder's parent (the
// reader prefixes the folder up to its last "/"). The colour is written so that it keeps its
// alpha: six digits for an opaque colour (the reader then adds alpha 0xff), eight otherwise.
struct StyleSpec {
  std::string name;
  std::string fontImage;   // e.g. "fonts/title.png"
  std::string glyphTable;  // e.g. "fonts/title.data"
  uint32_t argb = 0xFFFFFFFF;
  float spaceX = 0, spaceY = 0, size = 1, sizeX = 1;
};
std::string StyleTag(const StyleSpec& style);

class ScreenWriter {
 public:
  ScreenWriter(int width, int height) : width_(width), height_(height) {}

  // The group's name is its mark-up: "<button name=ok>".
  ScreenWriter& BeginGroup(const std::string& name);
  ScreenWriter& EndGroup();
  ScreenWriter& Layer(const ScreenLayer& layer);
  // A style layer (no picture) at the top level or inside the open group.
  ScreenWriter& Style(const StyleSpec& style);
  ScreenWriter& Path(const ScreenPath& path);

  // The text of "layers_QV.txt": groups still open are closed at the end.
  std::string LayersText() const;
  // The text of "paths.txt"; empty when the screen has no paths.
  std::string PathsText() const;
  // The picture of layer number index as it is written.
  Picture LayerPicture(size_t index) const;
  // Writes the folder; false when any file could not be written.
  bool Write(const std::string& folder) const;

  size_t LayerCount() const { return layers_.size(); }

 private:
  struct Line {
    enum class Kind { kBegin, kEnd, kLayer } kind;
    std::string groupName;
    size_t layer = 0;
  };
  std::string ImageFileOf(size_t index) const;

  int width_, height_;
  std::vector<Line> lines_;
  std::vector<ScreenLayer> layers_;
  std::vector<ScreenPath> paths_;
  int open_ = 0;
};

// Pictures of the layer kinds, also for tests that check what a layer shows.
Picture DrawLayerImage(const LayerImage& image, int width, int height);

// The layer list of a menu screen with every screen-level feature: the screen tag with its
// fades, sounds and a loading screen naming itself, a style, links, a tab group with two
// buttons and two pages, and a control outside any group.
std::string FeatureScreenLayers();

// The layer list of a menu screen whose numbers stand at or past the ends of int: the
// design size, every layer rectangle and every number of the controls' tags (list, button,
// labels, cursor, inventory, slider, progress bar, canvas, background, a plain group, a
// style), and a list of three items on the largest grid a tag can ask for. Images are
// named, not written.
std::string ExtremeNumbersScreenLayers();

}  // namespace tools
