// World text files: line splitting, animation lines, colour lines and the generated texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "game/world_text.h"
#include "tools/map_writer.h"

namespace {

using Brixel::TriggerAnim;

// A line counts as a comment only when its first two characters are slashes, so one with a leading
// space is kept, space and all. A carriage return before the newline is dropped, so files with
// Windows line ends give the same lines.
TEST(WorldTextLines, DropsBlanksAndComments) {
  struct Case { const char* text; std::vector<std::string> lines; };
  const Case cases[] = {
      {"", {}},
      {"a\nb", {"a", "b"}},
      {"a\n\n\nb\n", {"a", "b"}},
      {"// note\na\n//\nb", {"a", "b"}},
      {" // not a comment\n", {" // not a comment"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"\n\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Brixel::splitTextLines(c.text), c.lines) << c.text;
}

TEST(WorldTextAnims, LinesAndMalformedLines) {
  // Fraction and interval are expected in 20.12 fixed point, the text value times 4096: 0.5 gives
  // 2048 and 2.0 gives 8192. The frame count stays a plain integer, 50 when the line leaves it
  // out. 524288 frames times 4096 is 2^31, one more than an int32_t holds, hence the cap.
  struct Case { const char* line; bool kept; int id; int32_t fraction, interval; int frames; };
  const Case cases[] = {
      {"anim 3 0.5 2.0 40", true, 3, 2048, 8192, 40},
      {"anim 3 0.5 2.0", true, 3, 2048, 8192, 50},
      {"anim\t74  0.25\t1.5", true, 74, 1024, 6144, 50},
      {"anim 3 1.5 2", true, 3, 4096, 8192, 50},     // fraction clamped
      {"anim 3 -0.5 2", true, 3, 0, 8192, 50},
      {"anim 3 0.5", false, 0, 0, 0, 0},
      {"anim 3", false, 0, 0, 0, 0},
      {"anim", false, 0, 0, 0, 0},
      {"anim x 0.5 2", false, 0, 0, 0, 0},
      {"anim 3 nan 2", false, 0, 0, 0, 0},
      {"anim 3 0.5 inf", false, 0, 0, 0, 0},
      {"anim 3 0.5 -1", false, 0, 0, 0, 0},
      {"anim 75 0.5 2", false, 0, 0, 0, 0},
      {"anim -1 0.5 2", false, 0, 0, 0, 0},
      {"anim 3 0.5 2 0", false, 0, 0, 0, 0},
      {"anim 3 0.5 2 many", false, 0, 0, 0, 0},
      // Longer than the 20.12 frame can count: held to the longest it can.
      {"anim 3 0.5 2 524288", true, 3, 2048, 8192, Brixel::kMaxAnimFrames},
      {"anim 3 0.5 2 2000000000", true, 3, 2048, 8192, Brixel::kMaxAnimFrames},
      {"anim 99999999999 0.5 2", false, 0, 0, 0, 0},
      {"spin 3 0.5 2", false, 0, 0, 0, 0},
      {"animate 3 0.5 2", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto list = Brixel::parseTriggerAnims({c.line});
    // This has to be an ASSERT, since the checks below read list[0], which an empty list doesn't
    // have.
    ASSERT_EQ(list.size(), c.kept ? 1u : 0u) << c.line;
    if (!c.kept) continue;
    EXPECT_EQ(list[0].elementId, c.id) << c.line;
    EXPECT_EQ(list[0].fraction, c.fraction) << c.line;
    EXPECT_EQ(list[0].interval, c.interval) << c.line;
    EXPECT_EQ(list[0].frameCount, c.frames) << c.line;
    EXPECT_FALSE(list[0].active);
    EXPECT_EQ(list[0].timer, 0);
  }
}

TEST(WorldTextColours, OnlyPartsZeroTo78) {
  struct Case { const char* line; int index; int value; };  // index -1: nothing set
  const Case cases[] = {
      {"3 7", 3, 7},    {"0 78", 0, 78},  {"74 0", 74, 0},  {"3 79", -1, 0}, {"3 -1", -1, 0},
      {"3 -5", -1, 0},  {"75 3", -1, 0},  {"-1 3", -1, 0},  {"3", -1, 0},    {"x 3", -1, 0},
      {"3 2000000000", -1, 0},            {"3 1e3", -1, 0},
  };
  for (const Case& c : cases) {
    auto colours = Brixel::parseExplosionColours({c.line});
    ASSERT_EQ(colours.size(), 75u) << c.line;
    // An index of -1 matches no i, so a rejected line must leave all 75 entries at 0. For an
    // accepted line the same loop shows that no other entry changed.
    for (int i = 0; i < 75; ++i) EXPECT_EQ(colours[i], i == c.index ? c.value : 0) << c.line << " @" << i;
  }
}

class WorldFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    dir_ = std::filesystem::temp_directory_path() / ("worlds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    // The loaders take only a world number and the writer gets the relative path "Data", so the
    // working directory decides which files the test touches.
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leave the folder before deleting it, as some systems refuse to remove the current directory.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, old_;
};

TEST_F(WorldFolder, GeneratedTextsLoadAndMissingKeepsTheList) {
  // Two entries and a fill of 9 are marks that the failed loads below must leave untouched.
  std::vector<TriggerAnim> anims(2);
  std::vector<int> colours(75, 9);
  EXPECT_FALSE(Brixel::loadTriggerAnims(0, anims));
  EXPECT_FALSE(Brixel::loadExplosionColours(0, colours));
  EXPECT_EQ(anims.size(), 2u);
  EXPECT_EQ(colours[0], 9);
  ASSERT_TRUE(BrixelData::writeWorldTexts("Data"));
  for (int w = 0; w < 4; ++w) {
    ASSERT_TRUE(Brixel::loadTriggerAnims(w, anims)) << w;
    // The same vector is passed for every world, so a steady 5 shows that a load replaces the list
    // instead of adding to it.
    EXPECT_EQ(anims.size(), 5u) << w;
    ASSERT_TRUE(Brixel::loadExplosionColours(w, colours)) << w;
    for (int v : colours) EXPECT_LE(v, Brixel::kMaxColourValue);
  }
  // The nearest numbers outside worlds 0 to 3 must fail even though the folder now holds the
  // generated texts.
  for (int w : {-1, 4}) {
    EXPECT_FALSE(Brixel::loadTriggerAnims(w, anims)) << w;
    EXPECT_FALSE(Brixel::loadExplosionColours(w, colours)) << w;
  }
  EXPECT_NE(BrixelData::worldAnimText(1), BrixelData::worldAnimText(2));
}

}  // namespace
