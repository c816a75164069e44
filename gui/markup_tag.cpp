/*
 * Splits mark-up text into attribute names with their value lists, and turns single values into
 * bounded numbers. Parse fills names_ and values_ in step, one list per name, and Has and Get rely
 * on that pairing by index. Parse adds to what is already held, so Clear must come first when a
 * tag is reused for other text.
 */
#include "gui/markup_tag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kBackspace = 8;

bool EndsName(char c) { return c == '=' || c == ' ' || c == '>' || c == '<' || c == kBackspace; }
bool EndsValue(char c) { return EndsName(c) || c == ',' || c == ';' || c == '|'; }
bool Skipped(char c) { return c == ' ' || c == kBackspace || c == '<' || c == '>'; }

}  // namespace

void MarkupTag::Parse(const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p && *p != '<' && *p != ' ' && *p != kBackspace) ++p;
  if (!*p) return;
  ++p;
  if (names_.capacity() == 0) {
    names_.reserve(8);
    values_.reserve(8);
  }
  while (*p) {
    // The list goes in before its name is known; a break below leaves it unpaired, and the check
    // after the loop removes it.
    values_.emplace_back();
    while (Skipped(*p)) ++p;
    const char* nameStart = p;
    while (*p && !EndsName(*p)) ++p;
    // A name running to the end of the text is not an attribute.
    if (!*p) break;
    std::string name(nameStart, p);
    bool stopped = false;
    if (*p == '=') {
      ++p;
      if (!*p) break;
      if (*p == '"') {
        // Quoted values stand back to back: "a""b" is two values.
        for (;;) {
          ++p;
          const char* start = p;
          while (*p && *p != '"') ++p;
          if (!*p || !p[1]) {
            stopped = true;
            break;
          }
          values_.back().emplace_back(start, p);
          ++p;
          if (*p == ' ' || *p == kBackspace || *p == '>' || *p == '<') break;
        }
      } else {
        // With link=a,b and a closing bracket, the comma continues the list and the bracket ends
        // it, giving link the values a and b. If the text ends right after b, the whole attribute
        // is dropped, a included.
        for (;;) {
          const char* start = p;
          while (*p && !EndsValue(*p)) ++p;
          if (!*p) {
            stopped = true;
            break;
          }
          values_.back().emplace_back(start, p);
          if (*p == ',' || *p == ';' || *p == '|') {
            ++p;
            continue;
          }
          break;
        }
      }
    }
    if (stopped) break;
    if (!name.empty()) names_.push_back(std::move(name));
    else values_.pop_back();
  }
  // Names and value lists always pair up.
  if (values_.size() > names_.size()) values_.pop_back();
}

bool MarkupTag::Has(const char* name, const char* value) const {
  if (!name) return false;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] != name) continue;
    if (!value || !*value) return true;
    for (const std::string& v : values_[i])
      if (v == value) return true;
  }
  return false;
}

const std::string& MarkupTag::Get(const char* name, int index) const {
  static const std::string kEmpty;
  if (!name || index < 0) return kEmpty;
  for (size_t i = 0; i < names_.size(); ++i) {
    // A name may occur more than once: an occurrence with too few values is passed over for a
    // later one.
    if (names_[i] == name && values_[i].size() > static_cast<size_t>(index))
      return values_[i][static_cast<size_t>(index)];
  }
  return kEmpty;
}

void MarkupTag::Clear() {
  names_.clear();
  values_.clear();
}

int TagInteger(const std::string& value, int limit) {
  // strtoll saturates where atoi's result is undefined.
  const long long v = std::strtoll(value.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, -limit, limit));
}

double TagNumber(const std::string& value, double limit) {
  const double v = std::atof(value.c_str());
  // Only NaN differs from itself; clamp would let it through, so it becomes 0.
  return v != v ? 0.0 : std::clamp(v, -limit, limit);
}

// Reads fractions and exponents, where TagInteger stops at the first non-digit: with a limit of
// 1000, "1e2" gives 100 here and 1 there, and "-2.7" gives -2.
int TagTruncated(const std::string& value, int limit) {
  return static_cast<int>(std::trunc(TagNumber(value, limit)));
}
