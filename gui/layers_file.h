// A menu folder's layer list ("layers_QV.txt", exported from an image editor) and its named
// curves ("paths.txt").
//
// layers_QV.txt, one record per line:
//   line 0          "<width> <height> <digit>..." the design size
//   "groupBegin `name`"   a group opens ("g" in column 0, "B" in column 5)
//   "groupEnd"            the innermost group closes ("E" in column 5)
//   "layer `image` `name` x y w h a b c blend visible"   one layer, single blanks between
// Any other line is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/markup_tag.h"

struct LayerRecord {
  std::string name;       // the layer's own mark-up
  std::string groupPath;  // open groups, outermost first, joined by "/"
  std::string blendMode;  // "BlendMode.NORMAL" and the like
  std::string imageFile;  // relative to the folder
  int32_t x = 0, y = 0, width = 0, height = 0;  // held to +-kScreenNumberLimit
  int32_t extra[3] = {0, 0, 0};  // stored, read by nobody
  int32_t visible = 0;           // 0: hidden, never a control's image
};

struct PathPoint {
  // (p0, p1) the point, (p2, p3) and (p4, p5) its handles (scaled by 3 after reading), p6
  // the length of the piece to the next point.
  float p[7] = {0, 0, 0, 0, 0, 0, 0};
  uint8_t corner = 0;  // both handles on the point
};

struct PathSegment {
  int32_t pointCount = 0;  // as read
  std::vector<PathPoint> points;
  int32_t closed = 0;  // as read: non-zero = closed
  float length = 0.0f;
};

struct PathRecord {
  std::vector<PathSegment> segments;
  int32_t segmentCount = 0;  // as read
  float totalLength = 0.0f;
  std::string name;
};

class LayersFile {
 public:
  LayersFile() = default;

  // Reads folder + "/layers_QV.txt" and folder + "/paths.txt"; a missing file keeps what the
  // object had.
  void Load(std::string folder);
  // True when the file was read. Reading stops at the first number that does not read; what
  // was complete before it is kept.
  static bool LoadPaths(std::vector<PathRecord>& paths, const std::string& filePath);

  // The parsers behind the two loads, on bytes in memory. They never read past size.
  void ParseLayers(const char* data, size_t size);
  static void ParsePaths(std::vector<PathRecord>& paths, const char* data, size_t size);

  // The first record whose name, or group path + "/" + name, equals the argument; else a
  // record with empty texts and width and height -1.
  LayerRecord Find(const std::string& name) const;

  int32_t designWidth = 0;  // held to +-kScreenNumberLimit, as the layers' numbers
  int32_t designHeight = 0;
  int32_t headerValue = 0;  // stored, read by nobody
  std::string folder;
  std::vector<LayerRecord> layers;
  std::vector<PathRecord> paths;
};
