// Pager over a written screen's previous/next buttons and page labels: pages out of range
// change nothing, the buttons are disabled at the ends, so clicks there do nothing, and a
// smaller page count moves the page back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shell/pager.h"
#include "tests/shell/popup_fixture.h"

namespace shell_test {
namespace {

// What the screen shows of the pager.
struct Shown {
  int page;
  std::wstring current, count;
  bool prevDisabled, nextDisabled;
  bool operator==(const Shown&) const = default;
  friend void PrintTo(const Shown& s, std::ostream* os) {
    *os << "page " << s.page << " labels " << ToNarrowString(s.current) << "/"
        << ToNarrowString(s.count) << (s.prevDisabled ? " prev off" : " prev on")
        << (s.nextDisabled ? " next off" : " next on");
  }
};

class PagerTest : public PopupTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter(menu + "menu_main")); }

  Pager Make(int pages) {
    return Pager(&gui, pages, "menu_main", "Prev", "Next", "actPage", "allPages");
  }

  Shown Read(const Pager& pager) {
    return {pager.getPage(), gui.GetControlText("menu_main/actPage"),
            gui.GetControlText("menu_main/allPages"), gui.IsControlDisabled("menu_main/Prev"),
            gui.IsControlDisabled("menu_main/Next")};
  }
  // A click on the control, then the pager's step, as the screen handlers run it.
  void ClickAndUpdate(Pager& pager, const std::string& control) {
    Press(control, [&] { pager.update(); });
  }
};

TEST_F(PagerTest, StartsOnPageOneWithPreviousDisabled) {
  struct Case {
    int pages;
    bool nextDisabled;
  };
  for (const Case c : {Case{4, false}, Case{1, true}}) {
    SCOPED_TRACE(c.pages);
    Pager pager = Make(c.pages);
    const std::wstring count = std::to_wstring(c.pages);
    EXPECT_EQ(Read(pager), (Shown{1, L"1", count, true, c.nextDisabled}));
    EXPECT_TRUE(pager.takeChanged());
    EXPECT_FALSE(pager.takeChanged());
  }
}

TEST_F(PagerTest, PagesOutsideTheCountChangeNothing) {
  Pager pager = Make(4);
  pager.setPage(2);
  ASSERT_TRUE(pager.takeChanged());
  const Shown before = Read(pager);
  ASSERT_EQ(before, (Shown{2, L"2", L"4", false, false}));
  for (int page : {0, 5, -1, 1000}) {
    SCOPED_TRACE(page);
    pager.setPage(page);
    EXPECT_EQ(Read(pager), before);
    EXPECT_FALSE(pager.takeChanged());
  }
  pager.setPage(2);  // the same page: no change either
  EXPECT_FALSE(pager.takeChanged());
}

TEST_F(PagerTest, SetPageMovesTheButtonsAndLabels) {
  Pager pager = Make(4);
  const struct {
    int page;
    Shown shown;
  } cases[] = {{3, {3, L"3", L"4", false, false}},
               {4, {4, L"4", L"4", false, true}},
               {1, {1, L"1", L"4", true, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    pager.setPage(c.page);
    EXPECT_EQ(Read(pager), c.shown);
    EXPECT_TRUE(pager.takeChanged());
  }
}

TEST_F(PagerTest, ClicksTurnPagesUntilTheEndWhereTheDisabledButtonDoesNothing) {
  Pager pager = Make(3);
  pager.takeChanged();
  ClickAndUpdate(pager, "Prev");  // disabled on page 1
  EXPECT_EQ(pager.getPage(), 1);
  EXPECT_FALSE(pager.takeChanged());
  for (int page : {2, 3}) {
    ClickAndUpdate(pager, "Next");
    EXPECT_EQ(pager.getPage(), page);
    EXPECT_TRUE(pager.takeChanged());
  }
  ASSERT_TRUE(gui.IsControlDisabled("menu_main/Next"));
  bool clicked = false;
  Press("Next", [&] {
    clicked = gui.IsControlClicked("menu_main/Next") || clicked;
    pager.update();
  });
  EXPECT_FALSE(clicked);
  EXPECT_EQ(Read(pager), (Shown{3, L"3", L"3", false, true}));
  EXPECT_FALSE(pager.takeChanged());
  ClickAndUpdate(pager, "Prev");
  EXPECT_EQ(pager.getPage(), 2);
  EXPECT_FALSE(gui.IsControlDisabled("menu_main/Next"));
}

TEST_F(PagerTest, ANewPageCountKeepsThePageOrMovesToTheNewLastOne) {
  const struct {
    int count;
    Shown shown;
    bool changed;
  } cases[] = {
      {1, {1, L"1", L"1", true, true}, true},       // page 3 of 1: back to 1, both disabled
      {2, {2, L"2", L"2", false, true}, true},      // to the new last page
      {11, {3, L"3", L"11", false, false}, false},  // the page still exists
      {3, {3, L"3", L"3", false, true}, false},     // now the last page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Pager pager = Make(10);
    pager.setPage(3);
    pager.takeChanged();
    pager.setPageCount(c.count);
    EXPECT_EQ(pager.getPageCount(), c.count);
    EXPECT_EQ(Read(pager), c.shown);
    EXPECT_EQ(pager.takeChanged(), c.changed);
  }
}

}  // namespace
}  // namespace shell_test
