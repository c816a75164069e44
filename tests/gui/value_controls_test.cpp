// Sliders and progress bars made from their layers: step rounding, arrows at the ends,
// dragging past the ends and without a track, discrete and continuous cells and clicks on
// a clickable bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/progress_bar.h"
#include "gui/slider.h"
#include "tests/gui/control_test_support.h"

namespace {

using guitest::Layer;

// The tests drive the slider by Step calls with a pointer position and button state, each standing
// for one update. Values and drags therefore change only from one Step to the next.
class SliderTest : public guitest::ControlTest {
 protected:
  // Track and area (100, 200, 200, 20), a 20-pixel thumb, arrows left (down) and right (up).
  Sub_Slider* Slider(const std::string& tag, bool withArea = true) {
    std::vector<LayerRecord> records = {
        Layer("<background>", tag, Picture("track.png"), 100, 200, 200, 20),
        Layer("<slider>", tag, Picture("thumb.png"), 100, 195, 20, 30),
        Layer("<up_normal>", tag, Picture("up.png"), 310, 200, 20, 20),
        Layer("<up_disabled>", tag, Picture("upd.png"), 310, 200, 20, 20),
        Layer("<down_normal>", tag, Picture("down.png"), 70, 200, 20, 20)};
    // The slider takes its length from this layer; leaving it out gives a length of zero.
    if (withArea) records.push_back(Layer("<area>", tag, "", 100, 200, 200, 20));
    Sub_Slider* s = Make<Sub_Slider>(records);
    Opaque(s->up);
    Opaque(s->down);
    return s;
  }
};

// With a step the value goes to the nearest multiple: 0.6 / 0.25 = 2.4 gives 2 steps, or 0.5, and
// 0.9 / 0.25 = 3.6 gives 4 steps, or 1. A step of 0 leaves 0.53 as it is, but values past an end
// or very near it still snap, so 0.01 becomes 0.
TEST_F(SliderTest, TheValueIsRoundedToTheStepAndTheEndsSnap) {
  const struct {
    float step, value, want;
  } cases[] = {{0.1f, 0.53f, 0.5f}, {0.1f, 0.97f, 1.0f}, {0.1f, 0.015f, 0.0f},
               {0.25f, 0.6f, 0.5f}, {0.25f, 0.9f, 1.0f}, {0.0f, 0.53f, 0.53f},
               {0.0f, 1.4f, 1.0f},  {0.0f, 0.01f, 0.0f}};
  Sub_Slider* s = Slider("<slider name=music>");
  for (const auto& c : cases) {
    s->SetStep(c.step);
    s->SetValue(c.value);
    EXPECT_FLOAT_EQ(s->GetValue(), c.value);  // not before the next step
    // The pointer is away from the slider with no button down, so only the rounding acts.
    Step(0, 0, 0, s);
    EXPECT_NEAR(s->GetValue(), c.want, 1e-5) << c.step << " " << c.value;
  }
}

// A vertical slider measures its area by height, hence a length of 20 here and not 200.
TEST_F(SliderTest, TheTagSetsValueStepAndDirection) {
  Sub_Slider* s = Slider("<slider val=0.3 step=0.05 align=vertical>");
  EXPECT_FLOAT_EQ(s->GetValue(), 0.3f);
  EXPECT_FLOAT_EQ(s->step, 0.05f);
  EXPECT_EQ(s->vertical, 1);
  EXPECT_FLOAT_EQ(s->length, 20.0f);  // the area's height
  EXPECT_EQ(s->control->typeName, "slider");
}

TEST_F(SliderTest, ArrowsStepOncePerPressAndStopAtTheEnds) {
  Sub_Slider* s = Slider("<slider val=0.9>");
  // A frame with the button up comes first, so that the next one is a fresh press on the up arrow,
  // which spans x from 310 to 330.
  Step(320, 210, 0, s);
  Step(320, 210, 1, s);
  // No step is given in the tag, so the default of 0.1 takes 0.9 to the end.
  EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
  Step(320, 210, 1, s);  // holding does not repeat
  Step(320, 210, 0, s);
  EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
  EXPECT_TRUE(s->up.disabled);
  EXPECT_EQ(s->up.ChosenImage(), ButtonSkin::kDisabled);
  Click(320, 210, s);  // a disabled arrow still presses, the rounding takes it back
  EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
  Click(80, 210, s);
  EXPECT_NEAR(s->GetValue(), 0.9f, 1e-5);
  // Leaving the end enables the up arrow again.
  EXPECT_FALSE(s->up.disabled);
}

// The default value of 0.5 puts the thumb at 100 + 0.5 * 200 = 200. Pressing at 210 grabs its
// middle, so a pointer at x asks for (x - 110) / 200; at 900 that is 3.95, held at 1, and the
// thumb stops at 300.
TEST_F(SliderTest, DraggingPastTheEndsGivesOneAndZero) {
  Sub_Slider* s = Slider("<slider>");
  EXPECT_EQ(s->ThumbX(), 200);
  Step(210, 210, 0, s);
  Step(210, 210, 1, s);
  EXPECT_EQ(s->dragging, 1);
  EXPECT_TRUE(s->IsPressed());
  Step(900, 210, 1, s);
  EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
  EXPECT_EQ(s->ThumbX(), 300);
  Step(-500, 210, 1, s);
  EXPECT_FLOAT_EQ(s->GetValue(), 0.0f);
  Step(163, 210, 1, s);  // (163 - 110) / 200 = 0.265
  EXPECT_NEAR(s->GetValue(), 0.3f, 1e-5);
  Step(163, 210, 0, s);
  EXPECT_EQ(s->dragging, 0);
  // After the release the pointer moves on without taking the value along.
  Step(400, 210, 0, s);
  EXPECT_NEAR(s->GetValue(), 0.3f, 1e-5);
}

// With no length the thumb stays at 100 whatever the value, so the press at 110 does hit it.
// Moving on must not divide by the length, and the rounding must not divide by the step of 0.
TEST_F(SliderTest, WithoutATrackLengthOrAStepNothingDividesByZero) {
  Sub_Slider* s = Slider("<slider step=0>", false);
  EXPECT_FLOAT_EQ(s->length, 0.0f);
  Step(110, 210, 0, s);
  Step(110, 210, 1, s);  // on the thumb: no drag without a length
  Step(250, 210, 1, s);
  Step(250, 210, 0, s);
  EXPECT_EQ(s->dragging, 0);
  EXPECT_FLOAT_EQ(s->GetValue(), 0.5f);
  EXPECT_TRUE(std::isfinite(s->GetValue()));

  Sub_Slider* far = Slider("<slider>");
  // ThumbX is asked without a Step in between, so it gets the raw value. The product is far
  // outside the int range and has to be limited before the conversion; a NaN gives 0.
  far->SetValue(1e30f);  // drawn before the next step rounds it
  EXPECT_EQ(far->ThumbX(), 1 << 30);
  far->SetValue(std::nanf(""));
  EXPECT_EQ(far->ThumbX(), 0);
}

class ProgressBarTest : public guitest::ControlTest {
 protected:
  // Area (100, 300, 200, 20), 20-pixel cells, the next cell 25 pixels on: gap 5.
  Sub_ProgressBar* Bar(const std::string& tag, int cellWidth = 20, int nextX = 125,
                       int areaWidth = 200) {
    std::vector<LayerRecord> records = {
        Layer("<background>", tag, Picture("bar.png"), 90, 290, 220, 40),
        Layer("<area>", tag, "", 100, 300, areaWidth, 20)};
    // A cell width of 0 leaves the object layer out, so the bar has no cell picture to measure.
    if (cellWidth > 0) records.push_back(Layer("<object>", tag, Picture("cell.png"), 100, 300, cellWidth, 20));
    // A negative position leaves the next layer out. Otherwise its distance from the object sets
    // the pitch: 125 - 100 = 25, or 10 when the cells overlap.
    if (nextX >= 0) records.push_back(Layer("<next>", tag, "", nextX, 300, cellWidth, 20));
    return Make<Sub_ProgressBar>(records);
  }
  // Writes each cell as "x/width "; a width of -1 marks a cell drawn whole, a positive one the
  // part of the picture that is left.
  static std::string Describe(const std::vector<Sub_ProgressBar::Cell>& cells) {
    std::string out;
    for (const auto& c : cells) out += std::to_string(c.x) + "/" + std::to_string(c.sourceWidth) + " ";
    return out;
  }
};

// The fill ends at 100 + 0.55 * 200 = 210. The continuous bar cuts the cell at 200 to 10 pixels.
// The discrete bar counts whole pitches, 110 / 25 = 4.4, and draws four. Overlapping cells count
// by pitch as well: at 0.25 the 50 pixels hold five pitches of 10, although the fifth cell reaches
// to 160.
TEST_F(ProgressBarTest, CellsTable) {
  const struct {
    const char* what;
    const char* tag;
    float value;
    int cellWidth, nextX;
    std::string want;
  } cases[] = {
      {"continuous cuts the fifth cell", "<progressbar>", 0.55f, 20, 125,
       "100/-1 125/-1 150/-1 175/-1 200/10 "},
      {"discrete stops at whole cells", "<progressbar type=discrete>", 0.55f, 20, 125,
       "100/-1 125/-1 150/-1 175/-1 "},
      {"empty discrete", "<progressbar type=discrete>", 0.0f, 20, 125, ""},
      {"full discrete", "<progressbar type=discrete>", 1.0f, 20, 125,
       "100/-1 125/-1 150/-1 175/-1 200/-1 225/-1 250/-1 275/-1 "},
      {"no next layer: no gap", "<progressbar type=discrete>", 0.5f, 20, -1,
       "100/-1 120/-1 140/-1 160/-1 180/-1 "},
      {"overlapping cells", "<progressbar type=discrete>", 0.25f, 20, 110,
       "100/-1 110/-1 120/-1 130/-1 140/-1 "},
      {"no object and no next: nothing (the loop never moved on)", "<progressbar>", 0.5f, 0,
       -1, ""},
      {"a value far past 1 stops at the full bar", "<progressbar type=discrete>", 1e30f, 20,
       125, "100/-1 125/-1 150/-1 175/-1 200/-1 225/-1 250/-1 275/-1 "},
      {"a negative value draws nothing", "<progressbar>", -3.0f, 20, 125, ""},
  };
  for (const auto& c : cases) {
    Sub_ProgressBar* bar = Bar(c.tag, c.cellWidth, c.nextX);
    bar->SetValue(c.value);
    EXPECT_EQ(Describe(bar->Cells()), c.want) << c.what;
  }
}

// The click is measured in pitches from the area's left edge: (160 - 100) / 25 = 2.4. Right of the
// fill this rounds up to 3 cells, 75 / 200 = 0.375; left of the fill it rounds down to 2, or 0.25.
// A click at 299 gives 7.96, so 8 cells and a full bar. The last two cases have a pitch or area
// width that cannot be divided by, and keep the value.
TEST_F(ProgressBarTest, ClicksOnAClickableDiscreteBar) {
  const struct {
    const char* what;
    const char* tag;
    float start;
    float clickX;
    int cellWidth, nextX, areaWidth;
    float want;
  } cases[] = {
      {"right of the fill rounds up", "<progressbar type=discrete clickable>", 0.0f, 160, 20,
       125, 200, 0.375f},
      {"left of the fill rounds down", "<progressbar type=discrete clickable>", 0.5f, 160, 20,
       125, 200, 0.25f},
      {"the last cell fills the bar", "<progressbar type=discrete clickable>", 0.0f, 299, 20,
       125, 200, 1.0f},
      {"outside the area", "<progressbar type=discrete clickable>", 0.5f, 50, 20, 125, 200,
       0.5f},
      {"not clickable", "<progressbar type=discrete>", 0.0f, 160, 20, 125, 200, 0.0f},
      {"continuous", "<progressbar clickable>", 0.0f, 160, 20, 125, 200, 0.0f},
      {"no area width with a negative gap", "<progressbar type=discrete clickable>", 0.5f, 100,
       20, 90, 0, 0.5f},
      {"cells of no width", "<progressbar type=discrete clickable>", 0.5f, 160, 0, -1, 200,
       0.5f},
  };
  for (const auto& c : cases) {
    Sub_ProgressBar* bar = Bar(c.tag, c.cellWidth, c.nextX, c.areaWidth);
    bar->SetValue(c.start);
    // Both start at 1, so the first Update sees a button held since the frame before. Setting only
    // the current one to 0 later makes the second Update see a release.
    int buttons = 1, prevButtons = 1;
    // The lambdas capture by reference, so the change to buttons below reaches the bar without
    // installing them again.
    env.enginePointerButtons = [&] { return buttons; };
    env.enginePrevPointerButtons = [&] { return prevButtons; };
    env.SetPointer(c.clickX, 310, 1);
    bar->Update();  // held: nothing yet
    EXPECT_FLOAT_EQ(bar->GetValue(), c.start) << c.what;
    buttons = 0;
    // The new position lies below the area and 40 pixels to the right. Taken for the click, x =
    // 200 would give 4 cells, or 0.5, and not the 0.375 expected in the first case.
    env.SetPointer(c.clickX + 40, 400, 0);  // the position before the release counts
    bar->Update();
    EXPECT_FLOAT_EQ(bar->GetValue(), c.want) << c.what;
  }
}

}  // namespace
