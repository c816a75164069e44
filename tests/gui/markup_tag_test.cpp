// The mark-up tag grammar as one table of texts and the attributes they give, and the
// queries over repeated names.
#include "gui/markup_tag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Walks the two parallel lists by index, so a name and its values must sit at the same position. A
// repeated name gives a pair of its own each time, which keeps the order of the text visible in
// the comparison.
Attributes AttributesOf(const MarkupTag& tag) {
  Attributes out;
  EXPECT_EQ(tag.Names().size(), tag.Values().size());
  // EXPECT_EQ only records a size mismatch and goes on, so the loop stops at the shorter list
  // instead of reading past its end.
  for (size_t i = 0; i < tag.Names().size() && i < tag.Values().size(); ++i)
    out.emplace_back(tag.Names()[i], tag.Values()[i]);
  return out;
}

TEST(MarkupTagGrammar, TextsGiveTheirAttributes) {
  // An attribute is kept once a blank, a "<", a ">" or another separator ends it. That is why
  // "<button name=ok" yields just button: the end of the text does not finish name. In "<a v=x=y
  // z>" the second "=" closes v with x, then y belongs to no name and is dropped, and z starts
  // afresh.
  const struct {
    const char* what;
    std::string text;
    Attributes expected;
  } cases[] = {
      {"a button with a name", "<button name=ok>", {{"button", {}}, {"name", {"ok"}}}},
      {"a list of four values", "<a v=w,x;y|z>", {{"a", {}}, {"v", {"w", "x", "y", "z"}}}},
      {"a quoted value keeps its blanks", "<label text=\"Hello big world\">",
       {{"label", {}}, {"text", {"Hello big world"}}}},
      {"quoted values back to back", "<t v=\"a b\"\"c\">", {{"t", {}}, {"v", {"a b", "c"}}}},
      {"single quotes are ordinary", "<t v='x'>", {{"t", {}}, {"v", {"'x'"}}}},
      {"no <, blank or backspace", "button", {}},
      {"the last name runs to the end", "Layer 1", {}},
      {"a bare word then the end", "<hide", {}},
      {"a tag at the end of the text without >", "<button name=ok",
       {{"button", {}}}},
      {"a quoted value closing the text", "<t v=\"x\"", {{"t", {}}}},
      {"an unterminated quote", "<t v=\"x>", {{"t", {}}}},
      {"= at the very end", "<t v=", {{"t", {}}}},
      {"the text starts after a blank", "group <button> tail", {{"button", {}}}},
      {"a word before the < is skipped", "xx<slider name=music>",
       {{"slider", {}}, {"name", {"music"}}}},
      {"a backspace separates", "<a\bb>", {{"a", {}}, {"b", {}}}},
      {"names with bytes above 127", "<\xC3\xA9t\xC3\xA9 v=\xE2\x82\xAC>",
       {{"\xC3\xA9t\xC3\xA9", {}}, {"v", {"\xE2\x82\xAC"}}}},
      {"an empty value list item", "<a v=,x>", {{"a", {}}, {"v", {"", "x"}}}},
      {"= with no name is dropped", "<a =x b>", {{"a", {}}, {"b", {}}}},
      {"several tags in one text", "<a><b c=d>", {{"a", {}}, {"b", {}}, {"c", {"d"}}}},
      {"a value ended by = starts a nameless attribute", "<a v=x=y z>",
       {{"a", {}}, {"v", {"x"}}, {"z", {}}}},
      {"empty", "", {}},
      {"only <", "<", {}},
  };
  for (const auto& c : cases) {
    // A new tag for each row, since Parse adds to what the tag already holds.
    MarkupTag tag;
    tag.Parse(c.text.c_str());
    EXPECT_EQ(AttributesOf(tag), c.expected) << c.what;
  }
}

TEST(MarkupTagGrammar, ParsingTwiceMergesAndClearEmpties) {
  MarkupTag tag;
  tag.Parse("/<button name=ok>");
  tag.Parse("<clicked>");
  EXPECT_EQ(AttributesOf(tag), (Attributes{{"button", {}}, {"name", {"ok"}}, {"clicked", {}}}));
  tag.Clear();
  EXPECT_TRUE(tag.Names().empty());
  EXPECT_TRUE(tag.Values().empty());
  tag.Parse(nullptr);
  EXPECT_TRUE(tag.Names().empty());
}

TEST(MarkupTagQueries, HasAndGetLookAtEveryAttributeOfTheName) {
  MarkupTag tag;
  // The repeated name stays as two attributes, {"one"} and {"two", "three"}; the queries below
  // depend on them not being merged into one list of three.
  tag.Parse("<button hide snap=right name=one name=two,three>");
  // A null or empty value asks only whether the name is there. Otherwise the value may be in any
  // attribute of that name: "three" is found in the second one. Names compare with case, so "NAME"
  // is missing.
  const struct {
    const char* name;
    const char* value;
    bool has;
  } has[] = {
      {"hide", nullptr, true}, {"hide", "", true},       {"snap", "right", true},
      {"snap", "left", false}, {"name", "three", true},  {"missing", nullptr, false},
      {"button", nullptr, true}, {"name", "one", true}, {"NAME", nullptr, false},
  };
  for (const auto& h : has)
    EXPECT_EQ(tag.Has(h.name, h.value), h.has) << h.name << " " << (h.value ? h.value : "(null)");

  // The index counts within one attribute, not across them. For index 1 the first name has a
  // single value and is passed over, so the second gives "three" and not "two". Index 2 finds no
  // name with three values and gives the empty string, as a negative index does.
  const struct {
    const char* name;
    int index;
    std::string value;
  } get[] = {
      {"name", 0, "one"},  // the first attribute of the name with enough values
      {"name", 1, "three"}, {"name", 2, ""}, {"hide", 0, ""}, {"missing", 0, ""},
      {"name", -1, ""},
  };
  for (const auto& g : get) EXPECT_EQ(tag.Get(g.name, g.index), g.value) << g.name << g.index;
}

TEST(MarkupTagQueries, MissingKeysShareOneEmptyStringThatCannotBeWritten) {
  MarkupTag a, b;
  // Bound as references so that the addresses can be compared; copies would differ even if the
  // tags shared one string.
  const std::string& first = a.Get("x", 0);
  const std::string& second = b.Get("y", 3);
  EXPECT_EQ(&first, &second);
  // The reference has to be stripped first, because is_const is false for a reference type even
  // when it refers to a const string.
  static_assert(std::is_const_v<std::remove_reference_t<decltype(a.Get("x", 0))>>);
  EXPECT_TRUE(first.empty());
}

}  // namespace
