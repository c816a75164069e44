// The mark-up tags written into layer and group names: "<button name=ok>" holds the tag word
// "button" (a bare word) and the attribute "name" with the value "ok".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Layer and tag numbers are positions, sizes and counts on a screen. They are held to this
// magnitude when they are read, well beyond any display and any picture on it, so that the
// sums of a few of them stay inside int; products of them are taken in 64 bits.
inline constexpr int32_t kScreenNumberLimit = 1 << 16;

class MarkupTag {
 public:
  // Appends the attributes found in the text; parsing two texts into one tag merges them.
  void Parse(const char* text);
  // With a null or empty value: any attribute of this name; else one with that value.
  bool Has(const char* name, const char* value = nullptr) const;
  // Value number index of the first attribute of this name that has that many values; a
  // shared empty string (never writable) when there is none.
  const std::string& Get(const char* name, int index) const;
  void Clear();

  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<std::vector<std::string>>& Values() const { return values_; }

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<std::string>> values_;
};

// A tag value read as a number, as atoi and as atof read it, held to +-limit; text that is
// not a number reads as 0, and so does NaN.
int TagInteger(const std::string& value, int limit = kScreenNumberLimit);
double TagNumber(const std::string& value, double limit = kScreenNumberLimit);
// The same truncated towards zero, as the layer numbers are.
int TagTruncated(const std::string& value, int limit = kScreenNumberLimit);
