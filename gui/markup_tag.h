// The mark-up tags written into layer and group names: "<button name=ok>" holds the tag word
// "button" (a bare word) and the attribute "name" with the value "ok".
#pragma once

#include <string>
#include <vector>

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
