#include "gui/layers_file.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/core/file.h"

namespace {

// atoi on a field that is not terminated in the buffer: blanks, a sign, digits; held to
// the 32-bit range instead of overflowing.
int32_t ToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;
  }
  if (negative) v = -v;
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// A number that places or sizes something on the screen.
int32_t ToScreenNumber(std::string_view text) {
  return std::clamp(ToInt(text), -kScreenNumberLimit, kScreenNumberLimit);
}

// The text between the first two back-quotes at or after from; npos positions when missing.
bool Quoted(std::string_view line, size_t from, size_t& open, size_t& close) {
  open = line.find('`', from);
  if (open == std::string_view::npos) return false;
  close = line.find('`', open + 1);
  return close != std::string_view::npos;
}

// The open groups joined by "/" as a path grows and shrinks, one group at a time, so that a
// deep nesting is not joined afresh on every line. An empty name at the start adds nothing
// and no separator, as a join that skips the separator while the path is empty.
class GroupPath {
 public:
  const std::string& Path() const { return path_; }
  void Push(const std::string& name) {
    lengths_.push_back(path_.size());
    if (!path_.empty()) path_ += '/';
    path_ += name;
  }
  void Pop() {
    if (lengths_.empty()) return;
    path_.resize(lengths_.back());
    lengths_.pop_back();
  }

 private:
  std::string path_;
  std::vector<size_t> lengths_;  // the path's length before each open group
};

bool ParseLayerLine(std::string_view line, LayerRecord& record) {
  size_t open, close;
  if (!Quoted(line, 0, open, close)) return false;
  record.imageFile = std::string(line.substr(open + 1, close - open - 1));
  // One blank and the opening back-quote stand between the two quoted texts.
  const size_t nameStart = close + 3;
  if (nameStart > line.size()) return false;
  const size_t nameEnd = line.find('`', nameStart);
  if (nameEnd == std::string_view::npos) return false;
  record.name = std::string(line.substr(nameStart, nameEnd - nameStart));

  std::string_view fields[9];
  size_t pos = nameEnd + 2;
  for (int i = 0; i < 8 && pos <= line.size(); ++i) {
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    fields[i] = line.substr(pos, end - pos);
    pos = end + 1;
  }
  if (pos <= line.size()) {
    std::string_view last = line.substr(pos);
    const size_t stop = last.find_first_of("\r\n");
    fields[8] = last.substr(0, stop);
  }
  record.x = ToScreenNumber(fields[0]);
  record.y = ToScreenNumber(fields[1]);
  record.width = ToScreenNumber(fields[2]);
  record.height = ToScreenNumber(fields[3]);
  for (int i = 0; i < 3; ++i) record.extra[i] = ToInt(fields[4 + i]);
  record.blendMode = std::string(fields[7]);
  record.visible = ToInt(fields[8]);
  return true;
}

// Formatted reading over a NUL-terminated text: blanks skipped, numbers as a stream would
// take them, every read checked.
class TextScanner {
 public:
  explicit TextScanner(const char* text) : p_(text), end_(text + std::strlen(text)) {}

  size_t Left() const { return static_cast<size_t>(end_ - p_); }

  bool Int(int32_t& value) {
    SkipSpace();
    const char* start = p_;
    if (*start == '+' && start[1] != '-') ++start;  // a stream takes a plus sign
    int32_t v = 0;
    const auto [end, error] = std::from_chars(start, end_, v);
    if (error != std::errc()) return false;
    p_ = end;
    value = v;
    return true;
  }

  bool Float(float& value) {
    SkipSpace();
    // Only what a stream takes for a number: sign, digits, point, exponent.
    const char* start = p_;
    if (*start == '+') ++start;
    const char* q = start == p_ && *start == '-' ? start + 1 : start;
    if (!((*q >= '0' && *q <= '9') || *q == '.')) return false;
    float v = 0;
    const auto [end, error] = std::from_chars(start, end_, v);
    // A number beyond the float range fails as it does for a stream.
    if (error != std::errc()) return false;
    p_ = end;
    value = v;
    return true;
  }

  bool Word(std::string& word) {
    SkipSpace();
    const char* start = p_;
    while (*p_ && !IsSpace(*p_)) ++p_;
    if (p_ == start) return false;
    word.assign(start, p_);
    return true;
  }

  // The rest of the line up to its line feed (consumed), at most limit bytes kept.
  std::string RestOfLine(size_t limit) {
    const char* start = p_;
    while (*p_ && *p_ != '\n') ++p_;
    std::string rest(start, std::min(static_cast<size_t>(p_ - start), limit));
    if (*p_) ++p_;
    return rest;
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  void SkipSpace() {
    while (IsSpace(*p_)) ++p_;
  }
  const char* p_;
  const char* end_;
};

bool ReadPath(TextScanner& in, PathRecord& path) {
  if (!in.Word(path.name)) return false;
  std::string rest = in.RestOfLine(126);
  if (!rest.empty() && rest.back() == '\r') rest.pop_back();
  if (!rest.empty() && static_cast<unsigned char>(rest[0]) > 31) path.name += rest;

  if (!in.Int(path.segmentCount)) return false;
  // Each segment takes at least four bytes of text; a count beyond that is not a count.
  if (path.segmentCount > 0 && static_cast<size_t>(path.segmentCount) > in.Left() / 4)
    return false;
  for (int32_t s = 0; s < path.segmentCount; ++s) {
    PathSegment segment;
    if (!in.Int(segment.closed) || !in.Int(segment.pointCount)) return false;
    // Seven numbers of two bytes at least per point.
    if (segment.pointCount > 0 && static_cast<size_t>(segment.pointCount) > in.Left() / 14)
      return false;
    for (int32_t i = 0; i < segment.pointCount; ++i) {
      PathPoint point;
      for (float& v : point.p)
        if (!in.Float(v)) return false;
      const float* p = point.p;
      point.corner = (p[2] == p[0] && p[0] == p[4] && p[3] == p[1] && p[1] == p[5]) ? 1 : 0;
      for (int k = 2; k <= 5; ++k) point.p[k] *= 3.0f;
      segment.points.push_back(point);
    }
    // An open segment does not run on from its last point.
    const size_t counted = segment.points.size() - (segment.closed || segment.points.empty() ? 0 : 1);
    for (size_t i = 0; i < counted; ++i) segment.length += segment.points[i].p[6];
    path.totalLength += segment.length;
    path.segments.push_back(std::move(segment));
  }
  return true;
}

}  // namespace

void LayersFile::ParseLayers(const char* data, size_t size) {
  layers.clear();
  const std::string_view text(data, size);
  // At most one record per line: the reservation is bounded by the bytes.
  size_t lines = 1;
  for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++lines;
  layers.reserve(lines);
  // Line 0: "<width> <height> <digit>".
  size_t start = text.find('\n');
  const std::string_view header = text.substr(0, start);
  start = start == std::string_view::npos ? text.size() : start + 1;
  const size_t b1 = header.find(' ');
  designWidth = ToScreenNumber(header.substr(0, b1));
  designHeight = 0;
  headerValue = 0;
  if (b1 != std::string_view::npos) {
    const size_t b2 = header.find(' ', b1 + 1);
    designHeight =
        ToScreenNumber(header.substr(b1 + 1, b2 == std::string_view::npos ? b2 : b2 - b1 - 1));
    if (b2 != std::string_view::npos && b2 + 1 < header.size())
      headerValue = ToInt(header.substr(b2 + 1, 1));
  }

  GroupPath groups;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (line[0] == 'g' && line.size() > 5 && line[5] == 'B') {
      // A begin line without its quotes still opens a group, so that its end line pops it.
      size_t open, close;
      std::string name;
      if (Quoted(line, 0, open, close)) name = std::string(line.substr(open + 1, close - open - 1));
      groups.Push(name);
    } else if (line[0] == 'g' && line.size() > 5 && line[5] == 'E') {
      groups.Pop();
    } else if (line[0] == 'l') {
      LayerRecord record;
      if (ParseLayerLine(line, record)) {
        record.groupPath = groups.Path();
        layers.push_back(std::move(record));
      }
    }
  }
}

void LayersFile::ParsePaths(std::vector<PathRecord>& paths, const char* data, size_t size) {
  // The text ends at its first NUL, as a stream over the C string would.
  std::string text(data, size);
  TextScanner in(text.c_str());
  int32_t count = 0;
  if (!in.Int(count)) return;
  // A path takes at least four bytes of text: no count reaches beyond them.
  if (count > 0 && static_cast<size_t>(count) > in.Left() / 4)
    count = static_cast<int32_t>(in.Left() / 4);
  for (int32_t i = 0; i < count; ++i) {
    PathRecord path;
    if (!ReadPath(in, path)) return;
    paths.push_back(std::move(path));
  }
}

bool LayersFile::LoadPaths(std::vector<PathRecord>& paths, const std::string& filePath) {
  if (!Oz3::FileExists(filePath)) return false;
  const int32_t size = Oz3::GetFileSize(filePath);
  if (size < 0) return false;
  std::string text(static_cast<size_t>(size), '\0');
  if (!Oz3::ReadFileAt(filePath, text.data(), text.size(), 0)) return false;
  ParsePaths(paths, text.data(), text.size());
  return true;
}

void LayersFile::Load(std::string folderPath) {
  folder = std::move(folderPath);
  const std::string layersPath = folder + "/layers_QV.txt";
  if (Oz3::FileExists(layersPath)) {
    const int32_t size = Oz3::GetFileSize(layersPath);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    Oz3::ReadFileAt(layersPath, text.data(), text.size(), 0);
    ParseLayers(text.data(), text.size());
  }
  const std::string pathsPath = folder + "/paths.txt";
  if (Oz3::FileExists(pathsPath)) {
    paths.clear();
    LoadPaths(paths, pathsPath);
  }
}

LayerRecord LayersFile::Find(const std::string& name) const {
  for (const LayerRecord& record : layers) {
    if (record.name == name) return record;
    // group path + "/" + name, compared in place: no string built per record.
    const size_t group = record.groupPath.size();
    if (name.size() == group + 1 + record.name.size() && name[group] == '/' &&
        name.compare(0, group, record.groupPath) == 0 &&
        name.compare(group + 1, std::string::npos, record.name) == 0)
      return record;
  }
  LayerRecord none;
  none.width = -1;
  none.height = -1;
  return none;
}
