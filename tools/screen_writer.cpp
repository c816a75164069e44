/*
 * Builds the text description of a screen and the pictures that go with it. Calls on ScreenWriter
 * collect groups, layers and paths; LayersText and PathsText turn them into text, and Write stores
 * both with the layer pictures in a folder. Groups and layers share one ordered list that refers
 * to layers by index, and the same index gives the default image name, so text and pictures agree.
 * The last two functions return sample layer texts, one made through ScreenWriter and one joined
 * by hand so that it can hold numbers beyond an int.
 */
#include "tools/screen_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/byte_writer.h"

namespace tools {
namespace {

std::string Number(float v) {
  char text[32];
  // Nine significant digits are enough to read the same float back, while 0.5 still prints as 0.5.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

// The digits are a minimum width filled with zeros: 0xFF with 6 digits gives 0000ff.
std::string Hex(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(v));
  return text;
}

// True when the mark-up holds the word as an attribute name (bare or with values).
bool HasWord(const std::string& markup, const std::string& word) {
  size_t at = 0;
  while ((at = markup.find(word, at)) != std::string::npos) {
    const char before = at == 0 ? ' ' : markup[at - 1];
    const size_t end = at + word.size();
    const char after = end < markup.size() ? markup[end] : '\0';
    // Both neighbours must be delimiters, so "<area>" matches and "<area2>" does not. The start of
    // the text counts as a space, but its end is no delimiter. A rejected match does not end the
    // search.
    const bool startOk = before == ' ' || before == '<' || before == '>' || before == 8;
    const bool endOk = after == ' ' || after == '>' || after == '<' || after == '=' || after == 8;
    if (startOk && endOk) return true;
    at = end;
  }
  return false;
}

bool IsImageState(const std::string& markup) {
  for (const char* word : {"area", "clicked", "over", "disabled"})
    if (HasWord(markup, word)) return true;
  return false;
}

// Blends the four bytes separately. t must lie in 0 to 1, or a result could leave its byte and
// spill into the next. Halfway from 0 to 255 is 127.5, which rounds to 128.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>(a >> shift & 0xFF), cb = static_cast<float>(b >> shift & 0xFF);
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

bool OnSymbol(LayerImage::Symbol symbol, float u, float v) {
  // u, v in [-1, 1], centred.
  const float au = std::fabs(u), av = std::fabs(v);
  switch (symbol) {
    // v grows downwards, as picture rows do, so the tip is at v = -0.6. The half width grows from
    // 0 there to 1.2 * 0.7 = 0.84 at the base. The other arrows flip or swap the axes.
    case LayerImage::Symbol::kArrowUp: return v > -0.6f && v < 0.6f && au < (v + 0.6f) * 0.7f;
    case LayerImage::Symbol::kArrowDown: return v > -0.6f && v < 0.6f && au < (0.6f - v) * 0.7f;
    case LayerImage::Symbol::kArrowLeft: return u > -0.6f && u < 0.6f && av < (u + 0.6f) * 0.7f;
    case LayerImage::Symbol::kArrowRight: return u > -0.6f && u < 0.6f && av < (0.6f - u) * 0.7f;
    case LayerImage::Symbol::kCheck: {
      // The short stroke falls from (-0.6, -0.4) to (0, 0.2), and the long one rises from there to
      // the right. Their ranges overlap between u = -0.05 and 0, so the corner has no gap.
      const float d1 = std::fabs(v - (u + 0.2f));                 // short stroke
      const float d2 = std::fabs(v - (-1.4f * u + 0.1f));         // long stroke
      return (u < 0.0f && u > -0.6f && d1 < 0.18f) || (u >= -0.05f && u < 0.7f && d2 < 0.18f);
    }
    case LayerImage::Symbol::kCross:
      return au < 0.7f && av < 0.7f && (std::fabs(u - v) < 0.2f || std::fabs(u + v) < 0.2f);
    // The radius is 0.6. As u and v are scaled separately, a layer that is not square shows an
    // ellipse.
    case LayerImage::Symbol::kDot: return u * u + v * v < 0.36f;
  }
  return false;
}

}  // namespace

Picture DrawLayerImage(const LayerImage& image, int width, int height) {
  using Kind = LayerImage::Kind;
  if (image.kind == Kind::kNone || width <= 0 || height <= 0) return Picture();
  // The given picture keeps its own size; width and height are not applied to it.
  if (image.kind == Kind::kPicture) return image.picture ? *image.picture : Picture();
  // Filled with the first colour, so the cases below set just the pixels that differ.
  Picture picture(width, height, image.colour);
  const int t = std::max(0, image.thickness);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      switch (image.kind) {
        case Kind::kFrame:
          if (x < t || y < t || x >= width - t || y >= height - t) picture.Set(x, y, image.colour2);
          break;
        case Kind::kRounded: {
          // The radius is held to half the shorter side so that opposite corners do not overlap.
          // Each pixel is measured from the nearest point of the inner rectangle: with width 10
          // and r = 3, x = 0 measures from 3 and x = 9 from 6. The corner pixel is then about 4.24
          // away, beyond 3, and is cleared, while distances above 1.5 up to 3 take the border
          // colour. With r = 0 the distance is 0 everywhere, and the r > 0 test keeps the border
          // from covering the whole picture.
          const int r = std::min({t, width / 2, height / 2});
          const int cx = x < r ? r : x >= width - r ? width - r - 1 : x;
          const int cy = y < r ? r : y >= height - r ? height - r - 1 : y;
          const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
          if (d > static_cast<float>(r)) picture.Set(x, y, 0);
          else if (d > static_cast<float>(r) - 1.5f && r > 0) picture.Set(x, y, image.colour2);
          break;
        }
        case Kind::kGradient:
          // The top row has the first colour and the bottom row the second. A single row would
          // divide by zero, so it takes t = 0.
          picture.Set(x, y, Mix(image.colour, image.colour2,
                                height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f));
          break;
        case Kind::kSymbol: {
          // Samples pixel centres, which keeps symbols symmetric: a width of 4 gives -0.75, -0.25,
          // 0.25 and 0.75.
          const float u = (2.0f * static_cast<float>(x) + 1.0f) / static_cast<float>(width) - 1.0f;
          const float v = (2.0f * static_cast<float>(y) + 1.0f) / static_cast<float>(height) - 1.0f;
          if (OnSymbol(image.symbol, u, v)) picture.Set(x, y, image.colour2);
          break;
        }
        default: break;
      }
    }
  }
  return picture;
}

std::string StyleTag(const StyleSpec& style) {
  // Full opacity is left out of the colour: 0xFF204080 becomes 204080, while 0x80204080 keeps its
  // eight digits.
  const bool opaque = (style.argb >> 24) == 0xFF;
  std::string tag = "<style style=" + style.name + " font=" + style.fontImage +
                    " data=" + style.glyphTable +
                    " color=" + (opaque ? Hex(style.argb & 0xFFFFFF, 6) : Hex(style.argb, 8)) +
                    " space_x=" + Number(style.spaceX) + " space_y=" + Number(style.spaceY) +
                    " size=" + Number(style.size) + " size_x=" + Number(style.sizeX) + ">";
  return tag;
}

ScreenWriter& ScreenWriter::BeginGroup(const std::string& name) {
  lines_.push_back({Line::Kind::kBegin, name, 0});
  ++open_;
  return *this;
}

ScreenWriter& ScreenWriter::EndGroup() {
  // An end without an open group is ignored, so ends cannot outnumber begins.
  if (open_ > 0) {
    lines_.push_back({Line::Kind::kEnd, {}, 0});
    --open_;
  }
  return *this;
}

ScreenWriter& ScreenWriter::Layer(const ScreenLayer& layer) {
  layers_.push_back(layer);
  // Changes the stored copy, not the caller's layer: state images are written as visible whatever
  // the caller set.
  if (IsImageState(layer.name)) layers_.back().visible = true;
  // Holds an index because layers_ may move its contents as it grows.
  lines_.push_back({Line::Kind::kLayer, {}, layers_.size() - 1});
  return *this;
}

ScreenWriter& ScreenWriter::Style(const StyleSpec& style) {
  ScreenLayer layer;
  layer.name = StyleTag(style);
  // No picture is drawn or saved for a style, yet it takes a layer index, so the default names of
  // later layers count it.
  layer.image.kind = LayerImage::Kind::kNone;
  return Layer(layer);
}

ScreenWriter& ScreenWriter::Path(const ScreenPath& path) {
  paths_.push_back(path);
  return *this;
}

std::string ScreenWriter::ImageFileOf(size_t index) const {
  if (!layers_[index].imageFile.empty()) return layers_[index].imageFile;
  char name[32];
  // Layer 7 becomes layer_007.png. The index counts layers alone, not group lines.
  std::snprintf(name, sizeof name, "layer_%03zu.png", index);
  return name;
}

std::string ScreenWriter::LayersText() const {
  std::string text = std::to_string(width_) + " " + std::to_string(height_) + " 1\n";
  for (const Line& line : lines_) {
    switch (line.kind) {
      case Line::Kind::kBegin: text += "groupBegin `" + line.groupName + "`\n"; break;
      case Line::Kind::kEnd: text += "groupEnd\n"; break;
      case Line::Kind::kLayer: {
        const ScreenLayer& l = layers_[line.layer];
        text += "layer `" + ImageFileOf(line.layer) + "` `" + l.name + "` " +
                std::to_string(l.x) + " " + std::to_string(l.y) + " " + std::to_string(l.width) +
                " " + std::to_string(l.height) + " 0 0 0 " + l.blendMode + " " +
                (l.visible ? "1" : "0") + "\n";
        break;
      }
    }
  }
  // Closes groups still open in the text without touching open_, so the text can be asked for
  // midway and building can go on.
  for (int i = 0; i < open_; ++i) text += "groupEnd\n";
  return text;
}

std::string ScreenWriter::PathsText() const {
  if (paths_.empty()) return std::string();
  std::string text = std::to_string(paths_.size()) + "\n";
  for (const ScreenPath& path : paths_) {
    text += path.name + "\n" + std::to_string(path.segments.size()) + "\n";
    for (const ScreenPathSegment& segment : path.segments) {
      text += std::string(segment.closed ? "1" : "0") + " " + std::to_string(segment.points.size()) + "\n";
      for (const ScreenPathPoint& p : segment.points) {
        text += Number(p.x) + " " + Number(p.y) + " " + Number(p.inX) + " " + Number(p.inY) + " " +
                Number(p.outX) + " " + Number(p.outY) + " " + Number(p.length) + "\n";
      }
    }
  }
  return text;
}

// Throws std::out_of_range for an index that names no layer.
Picture ScreenWriter::LayerPicture(size_t index) const {
  const ScreenLayer& l = layers_.at(index);
  return DrawLayerImage(l.image, l.width, l.height);
}

bool ScreenWriter::Write(const std::string& folder) const {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  bool ok = WriteTextFile(folder + "/layers_QV.txt", LayersText());
  // The write stands before "&& ok" so that it is attempted even after an earlier failure; the
  // result still reports that failure.
  if (!paths_.empty()) ok = WriteTextFile(folder + "/paths.txt", PathsText()) && ok;
  for (size_t i = 0; i < layers_.size(); ++i) {
    const Picture picture = LayerPicture(i);
    // Layers with nothing to draw give an empty picture and get no file, although LayersText names
    // one for them.
    if (picture.width == 0) continue;
    const std::string file = folder + "/" + ImageFileOf(i);
    // An image name may hold a folder of its own, such as a/b.png, which has to exist before the
    // picture is written.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    ok = WritePicture(file, picture) && ok;
  }
  return ok;
}

std::string FeatureScreenLayers() {
  ScreenWriter writer(1024, 768);
  ScreenLayer layer;
  layer.width = 40;
  layer.height = 20;
  layer.image.kind = LayerImage::Kind::kNone;
  // Reuses one layer and changes just its name, which works because Layer stores a copy.
  const auto add = [&](const std::string& name) {
    layer.name = name;
    writer.Layer(layer);
  };
  writer.BeginGroup(
      "<screen fadein_time=0.5 fadeout_time=0 fadein=black fadeout=white sound_in=in.wav "
      "loading_screen=static loading_screen_file=menu>");
  add("<marker>");
  writer.EndGroup();
  writer.Style({"title", "fonts/title.png", "fonts/title.data", 0xFF204080, 1, 2, 1, 1});
  add("<loose link=other>");
  writer.BeginGroup("<button name=go link=credits>");
  add("<normal>");
  add("<clicked>");
  writer.EndGroup();
  writer.BeginGroup("<tabs name=opts>");
  writer.BeginGroup("<button name=t1 tab_link=video>");
  add("<normal>");
  writer.EndGroup();
  writer.BeginGroup("<button name=t2 tab_link=sound>");
  add("<normal>");
  writer.EndGroup();
  // The page names match the tab_link values of the two buttons above. Both pages hold a slider of
  // the same name.
  for (const char* page : {"video", "sound"}) {
    writer.BeginGroup(std::string("<page tab=") + page + ">");
    writer.BeginGroup("<slider name=level>");
    add("<normal>");
    writer.EndGroup();
    add("<loose>");
    writer.EndGroup();
  }
  writer.EndGroup();
  return writer.LayersText();
}

std::string ExtremeNumbersScreenLayers() {
  // The ends of int and numbers past them, as an editor never writes them.
  const std::string top = "2147483647", bottom = "-2147483648";
  const std::string past = "99999999999", belowPast = "-99999999999";
  std::string text = past + " " + belowPast + " 1\n";
  // The numbers are the position and size as ready text, which lets a caller pass values that do
  // not fit an int.
  const auto layer = [&](const std::string& name, const std::string& numbers) {
    text += "layer `p.png` `" + name + "` " + numbers + " 0 0 0 BlendMode.NORMAL 1\n";
  };
  // Nothing counts open groups here, so each group needs its own end().
  const auto group = [&](const std::string& name) { text += "groupBegin `" + name + "`\n"; };
  const auto end = [&] { text += "groupEnd\n"; };
  // Each value fits a 32-bit int but position plus size does not: 2147483647 twice is 4294967294.
  // The next one starts at the lowest int, and its sum is -1.
  const std::string far = top + " " + top + " " + top + " " + top;
  const std::string before = bottom + " " + bottom + " " + top + " " + top;
  // Here the values themselves are past the range, and the height is negative.
  const std::string pastAll = past + " " + belowPast + " " + past + " " + belowPast;

  group("<style style=normal font=f.png data=f.data space_x=1e300 space_y=-1e300 size=" + past + ">");
  layer("<marker>", "0 0 1 1");
  end();
  group("<list name=wide x=" + past + " y=" + past + " dx=-1 dy=-1>");
  layer("<normal>", "0 0 1 1");
  layer("<area>", "0 0 1 1");
  layer("<label>", "0 0 " + past + " " + past);
  group("<set=s>");
  for (const char* item : {"a", "b", "c"}) layer(std::string("<name=") + item + " description=" + item + ">", "0 0 1 1");
  end();
  end();
  group("<list name=huge x=" + past + " y=" + belowPast + " dx=" + past + " dy=-1 startx=" + past +
        " starty=" + belowPast + " max_selected=" + past + " scroll_speed=1e300 autoselect>");
  layer("<normal>", far);
  layer("<clicked>", before);
  layer("<area>", before);
  layer("<area2>", far);
  layer("<cliprect>", before);
  layer("<label>", far);
  for (const char* arrow : {"up", "down", "left", "right"}) layer(std::string("<") + arrow + "_normal>", far);
  group("<set=s>");
  for (const char* item : {"a", "b", "c"}) layer(std::string("<name=") + item + ">", pastAll);
  end();
  end();
  group("<list name=tall x=" + top + " y=" + top + " dx=1 dy=-1 startx=" + bottom + ">");
  layer("<area>", "0 0 " + top + " " + top);
  group("<set=s>");
  layer("<name=a>", "0 0 1 1");
  end();
  end();
  group("<button name=far snap=right,bottom text=far align=right,down>");
  layer("<normal>", far);
  layer("<clicked>", before);
  layer("<area>", before);
  layer("<label>", top + " " + bottom + " " + top + " " + top);
  end();
  group("<label name=right text=\"right and down\" align=right,down>");
  layer("<label>", far);
  end();
  group("<label name=centred text=\"in the middle\" align=center,middle>");
  layer("<label>", pastAll);
  end();
  group("<label name=justified text=\"a b c d e f g h\" align=justify,middle wrap>");
  layer("<label>", before);
  end();
  group("<textbox name=entry max=" + past + " focus>");
  layer("<area>", before);
  layer("<label>", far);
  end();
  group("<cursor name=pointer>");
  layer("<normal>", far);
  layer("<clicked>", before);
  layer("<center>", pastAll);
  end();
  group("<inventory name=bag>");
  layer("<object>", far);
  layer("<object>", before);
  layer("<inventory>", bottom + " " + top + " " + top + " " + top);
  layer("<area>", before);
  end();
  group("<slider name=level val=1e300 step=-1e300>");
  layer("<background>", far);
  layer("<slider>", far);
  layer("<area>", before);
  end();
  group("<progressbar name=bar val=1e300 type=discrete clickable>");
  // One past the edge: 2147483647 plus a width of 1 is the first value a 32-bit int cannot hold.
  layer("<object>", top + " 0 1 1");
  layer("<area>", bottom + " 0 " + top + " 1");
  layer("<next>", top + " 0 1 1");
  end();
  group("<canvas name=picture align=right,down>");
  layer("<canvas>", far);
  end();
  group("<background>");
  layer("<res=other>", before);
  end();
  group("<pictures>");
  layer("<one>", pastAll);
  end();
  return text;
}

}  // namespace tools
