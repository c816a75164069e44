/*
 * Turns a world's text files into trigger animation records and a table of explosion values. A
 * file is read whole, split into lines and parsed line by line; a line that fails a check is
 * skipped without failing the rest. The loaders take worlds 0 to 3, while the file names count
 * from 1. They fill the caller's list only once the file has been read, so a failed load leaves it
 * alone.
 */
#include "game/world_text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "engine/core/file.h"
#include "game/map_file.h"

namespace Brixel {

namespace {

// Reads one whole token as a number; "3x" or "nan" is not a number here.
bool readInt(std::istringstream& in, int& v) {
  std::string t;
  if (!(in >> t)) return false;
  size_t used = 0;
  try {
    long long x = std::stoll(t, &used);
    // stoll stops at the first character it can't use, so for "3x" used is 1 and the size 2. The
    // range check keeps the cast to int exact.
    if (used != t.size() || x < -2147483647LL || x > 2147483647LL) return false;
    v = int(x);
  } catch (...) {
    return false;
  }
  return true;
}

bool readFloat(std::istringstream& in, float& v) {
  std::string t;
  if (!(in >> t)) return false;
  size_t used = 0;
  try {
    v = std::stof(t, &used);
  } catch (...) {
    return false;
  }
  // stof accepts "nan" and "inf", which isfinite turns away; a number too large for a float throws
  // and ends in the catch above.
  return used == t.size() && std::isfinite(v);
}

}  // namespace

std::vector<std::string> splitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // With start equal to the size, the last piece is empty and gets dropped; the next start lies
  // past the end and stops the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.compare(0, 2, "//") != 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool readTextLines(const std::string& path, std::vector<std::string>& lines) {
  // Through the file layer: it never waits on a FIFO or a device at the name.
  const std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(path, "r");
  if (!file) return false;
  std::string text;
  char chunk[4096];
  for (uint64_t got; (got = file->Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  lines = splitTextLines(text);
  return true;
}

std::vector<TriggerAnim> parseTriggerAnims(const std::vector<std::string>& lines) {
  std::vector<TriggerAnim> out;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "anim") continue;
    TriggerAnim a;
    float fraction = 0, interval = 0;
    if (!readInt(in, a.elementId) || !readFloat(in, fraction) || !readFloat(in, interval)) continue;
    // The upper limit keeps the 20.12 interval within int32_t: 500000 x 4096 = 2048000000.
    if (a.elementId < 0 || a.elementId >= kElementCount || interval < 0 || interval > 500000) continue;
    int frames = 50;
    std::string rest;
    if (in >> rest) {
      std::istringstream r(rest);
      // A missing frame count leaves the default of 50, but a malformed one drops the whole line.
      if (!readInt(r, frames) || frames < 1) continue;
    }
    fraction = std::fmin(std::fmax(fraction, 0.0f), 1.0f);
    a.fraction = int32_t(fraction * 4096);
    a.interval = int32_t(interval * 4096);
    a.frameCount = std::min(frames, kMaxAnimFrames);
    out.push_back(a);
  }
  return out;
}

std::vector<int> parseExplosionColours(const std::vector<std::string>& lines) {
  std::vector<int> colours(kElementCount, 0);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    int index = -1, value = -1;
    if (!readInt(in, index) || !readInt(in, value)) continue;
    if (index < 0 || index >= kElementCount || value < 0 || value > kMaxColourValue) continue;
    // A repeated index keeps its last value; an index that no line names stays 0.
    colours[size_t(index)] = value;
  }
  return colours;
}

bool loadTriggerAnims(int world, std::vector<TriggerAnim>& list) {
  if (world < 0 || world > 3) return false;
  std::vector<std::string> lines;
  if (!readTextLines("Data/world_" + std::to_string(world + 1) + ".txt", lines)) return false;
  list = parseTriggerAnims(lines);
  return true;
}

bool loadExplosionColours(int world, std::vector<int>& colours) {
  if (world < 0 || world > 3) return false;
  std::vector<std::string> lines;
  if (!readTextLines("Data/world_" + std::to_string(world + 1) + "_colors.txt", lines)) return false;
  colours = parseExplosionColours(lines);
  return true;
}

}  // namespace Brixel
