// Creating controls from grouped layer records read from a written screen, with stand-in
// prototypes: which prototype each tag gets (the last key present wins), unknown tags,
// empty groups, the name, snap and hide words, and registration that never replaces.
#include "gui/control.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/sub_layer.h"
#include "tests/support/temp_dir.h"
#include "tools/screen_writer.h"

namespace {

// A stand-in control kind: remembers what Init was given.
class StandIn : public Super_Control::Sub_Controll {
 public:
  explicit StandIn(std::string kind) : kind(std::move(kind)) {}
  // The count grows on the prototype, while the copy starts at zero, so a prototype's count tells
  // how many controls it served. The caller owns the copy.
  Sub_Controll* Create() override {
    ++created;
    return new StandIn(kind);
  }
  // Keeps just the record count and the tag's first word, or an empty word when the tag has none.
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override {
    initRecords = records.size();
    initTagWord = tag.Names().empty() ? "" : tag.Names()[0];
  }
  std::string kind;
  int created = 0;
  size_t initRecords = 0;
  std::string initTagWord;
};

// A prototype that makes nothing: the control falls back to a plain image group.
class Barren : public Super_Control::Sub_Controll {};

class ControlRegistryTest : public testing::Test {
 protected:
  // One button object serves three words, so the prototype pointer alone cannot tell a checkbox
  // from a radio; typeName does.
  ControlRegistryTest()
      : button("button"), slider("slider"), label("label"), textbox("textbox"), list("list") {
    for (const char* word : {"button", "checkbox", "radio"}) RegisterControlPrototype(registry, word, &button);
    RegisterControlPrototype(registry, "slider", &slider);
    RegisterControlPrototype(registry, "label", &label);
    RegisterControlPrototype(registry, "textbox", &textbox);
    RegisterControlPrototype(registry, "list", &list);
    RegisterControlPrototype(registry, "barren", &barren);
  }

  // The records of each top-level group of a written screen, as the screen gathers them.
  std::map<std::string, std::vector<LayerRecord>> Groups(const tools::ScreenWriter& writer) {
    // Writing and loading go through a real file, and records are keyed by their full group path.
    // Within one key they keep the file's order.
    EXPECT_TRUE(writer.Write(dir.file("screen")));
    LayersFile file;
    file.Load(dir.file("screen"));
    std::map<std::string, std::vector<LayerRecord>> groups;
    for (const LayerRecord& r : file.layers) groups[r.groupPath].push_back(r);
    return groups;
  }

  oztest::TempDir dir;
  // The registry holds plain pointers to these members. They are declared before it and so
  // destroyed after it.
  StandIn button, slider, label, textbox, list;
  Barren barren;
  Super_Control::Registry registry;
};

tools::ScreenLayer Layer(const std::string& name) {
  tools::ScreenLayer layer;
  layer.name = name;
  layer.width = 4;
  layer.height = 4;
  return layer;
}

// Keys are walked in byte-wise order, so "button" comes before "checkbox" and "radio", and "label"
// before "textbox". A tag holding both words of such a pair takes the later one as its typeName.
TEST_F(ControlRegistryTest, EachTagGetsTheLastRegisteredKeyItHolds) {
  const struct {
    const char* group;
    const char* typeName;  // empty: a plain image group
    StandIn* prototype;
    const char* name;
  } cases[] = {
      {"<slider name=music>", "slider", &slider, "music"},
      {"<button checkbox name=sound>", "checkbox", &button, "sound"},
      {"<button radio name=r1>", "radio", &button, "r1"},
      {"<label textbox name=entry>", "textbox", &textbox, "entry"},  // "textbox" follows "label"
      {"<list name=maps>", "list", &list, "maps"},
      {"<picture name=logo>", "", nullptr, "logo"},  // not registered
      {"<name=only>", "", nullptr, "only"},          // a name and no tag word
      {"no tag at all", "", nullptr, ""},
  };
  tools::ScreenWriter writer(800, 600);
  for (const auto& c : cases) {
    // Two layers in each group give the record count of 2 that is expected below, both from Init
    // and from the plain image group.
    writer.BeginGroup(c.group).Layer(Layer("<normal>")).Layer(Layer("<clicked>")).EndGroup();
  }
  const auto groups = Groups(writer);
  for (const auto& c : cases) {
    ASSERT_EQ(groups.count(c.group), 1u) << c.group;
    const std::vector<LayerRecord>& records = groups.at(c.group);
    Super_Control control;
    control.CreateFromLayers(records, registry);
    EXPECT_EQ(control.typeName, c.typeName) << c.group;
    EXPECT_EQ(control.name, c.name) << c.group;
    ASSERT_NE(control.implementation, nullptr) << c.group;
    EXPECT_EQ(control.implementation->control, &control);
    if (c.prototype) {
      EXPECT_EQ(control.prototype, c.prototype) << c.group;
      auto* made = dynamic_cast<StandIn*>(control.implementation);
      ASSERT_NE(made, nullptr) << c.group;
      // The control must own a fresh object from Create and not the shared prototype; the equal
      // kind shows which prototype made it.
      EXPECT_NE(made, c.prototype);
      EXPECT_EQ(made->kind, c.prototype->kind);
      EXPECT_EQ(made->initRecords, 2u) << c.group;
    } else {
      EXPECT_EQ(control.prototype, nullptr) << c.group;
      // With no matching key the control still gets an implementation, a Sub_Layer that keeps the
      // group's records, so callers need no null check.
      auto* plain = dynamic_cast<Sub_Layer*>(control.implementation);
      ASSERT_NE(plain, nullptr) << c.group;
      EXPECT_EQ(plain->records.size(), 2u);
    }
  }
  // Of the eight rows, only the checkbox and radio ones reach the button prototype: one Create
  // call each, both counted on the same object.
  EXPECT_EQ(button.created, 2);
}

TEST_F(ControlRegistryTest, EmptyGroupsEmptyRegistriesAndBarrenPrototypes) {
  Super_Control empty;
  // With no records there is no group path to read a tag from, yet an implementation is still
  // made.
  empty.CreateFromLayers({}, registry);
  EXPECT_NE(dynamic_cast<Sub_Layer*>(empty.implementation), nullptr);
  EXPECT_TRUE(empty.typeName.empty());

  tools::ScreenWriter writer(100, 100);
  writer.BeginGroup("<slider name=s>").Layer(Layer("<bar>")).EndGroup();
  writer.BeginGroup("<barren name=b>").Layer(Layer("<x>")).EndGroup();
  const auto groups = Groups(writer);

  Super_Control unregistered;
  // The name comes from the tag and not from the registry, so it is set even when no word is
  // registered.
  unregistered.CreateFromLayers(groups.at("<slider name=s>"), Super_Control::Registry{});
  EXPECT_NE(dynamic_cast<Sub_Layer*>(unregistered.implementation), nullptr);
  EXPECT_EQ(unregistered.name, "s");

  Super_Control barrenControl;
  // Here the word is registered but Create returns null. The control then looks as if nothing had
  // matched: typeName and prototype stay empty, and the fallback takes the records.
  barrenControl.CreateFromLayers(groups.at("<barren name=b>"), registry);
  EXPECT_NE(dynamic_cast<Sub_Layer*>(barrenControl.implementation), nullptr);
  EXPECT_TRUE(barrenControl.typeName.empty());
  EXPECT_EQ(barrenControl.prototype, nullptr);

  // Creating again replaces the implementation without leaking it.
  barrenControl.CreateFromLayers(groups.at("<slider name=s>"), registry);
  EXPECT_NE(dynamic_cast<StandIn*>(barrenControl.implementation), nullptr);
}

TEST_F(ControlRegistryTest, SnapAndHideWords) {
  const struct {
    const char* group;
    // With no snap word the results are 0 and 3. For snapX, center gives 2 and right gives 1; for
    // snapY, middle gives 4 and bottom gives 5. When a tag names two sides of one axis, the one
    // tested later wins, whatever their order in the tag. The hide word counts by its presence, so
    // "hide=no" hides too.
    int snapX, snapY, hidden;
  } cases[] = {
      {"<button name=a>", 0, 3, 0},
      {"<button snap=right,bottom>", 1, 5, 0},
      {"<button snap=left,right>", 1, 3, 0},
      {"<button snap=right,left>", 1, 3, 0},  // tested in the order left, center, right
      {"<button snap=center;middle>", 2, 4, 0},
      {"<button snap=top|bottom hide>", 0, 5, 1},
      {"<button hide=no>", 0, 3, 1},
  };
  tools::ScreenWriter writer(100, 100);
  for (const auto& c : cases) writer.BeginGroup(c.group).Layer(Layer("<normal>")).EndGroup();
  const auto groups = Groups(writer);
  for (const auto& c : cases) {
    Super_Control control;
    control.CreateFromLayers(groups.at(c.group), registry);
    EXPECT_EQ(control.snapX, c.snapX) << c.group;
    EXPECT_EQ(control.snapY, c.snapY) << c.group;
    EXPECT_EQ(control.hidden, c.hidden) << c.group;
    // These starting values hold for every row, whatever words its tag carries.
    EXPECT_EQ(control.alpha, 255);
    EXPECT_FLOAT_EQ(control.scaleX, 4096.0f);
    EXPECT_EQ(control.scriptEntries[7], -1);
  }
}

TEST_F(ControlRegistryTest, ScreenAndManagerReachTheImplementationBeforeInit) {
  // Made-up addresses that are only stored and compared. Reading through either one would crash,
  // so creating a control must not touch its screen or manager.
  auto* screen = reinterpret_cast<GuiScreen*>(0x1000);
  auto* manager = reinterpret_cast<GuiManager*>(0x2000);
  Super_Control control;
  control.screen = screen;
  control.manager = manager;
  // A hand-made record needs no more than a group path, since the tag is read from there.
  LayerRecord record;
  record.groupPath = "<list name=l>";
  control.CreateFromLayers({record}, registry);
  EXPECT_EQ(control.implementation->screen, screen);
  EXPECT_EQ(control.implementation->manager, manager);
}

TEST(ControlRegistration, AWordIsBoundOnceAndLaterInstancesNeverReplaceIt) {
  class Kind : public Super_Control::Sub_Controll {
   public:
    // Registers itself while being constructed, so merely making a second instance tries to take
    // the word again.
    Kind(Super_Control::Registry& registry) { RegisterControlPrototype(registry, "slider", this); }
    Sub_Controll* Create() override { return nullptr; }
  };
  Super_Control::Registry registry;
  Kind prototype(registry);
  Kind later(registry);
  // The constructor of the second instance also asked for "slider", and the first binding stayed.
  EXPECT_EQ(registry.at("slider"), &prototype);
  // Keys walk in byte-wise order.
  RegisterControlPrototype(registry, "Zed", &later);
  RegisterControlPrototype(registry, "alpha", &later);
  std::vector<std::string> keys;
  for (const auto& entry : registry) keys.push_back(entry.first);
  // Capital Z is 0x5A and small a is 0x61, so "Zed" comes first. The rule that the last key wins
  // rests on this order, and a case-blind comparison would change which prototype a tag gets.
  EXPECT_EQ(keys, (std::vector<std::string>{"Zed", "alpha", "slider"}));

  // The process-wide registry is one object.
  EXPECT_EQ(&ControlRegistry(), &ControlRegistry());
}

TEST(ControlBase, TheBaseOperationsDoNothing) {
  class Plain : public Super_Control::Sub_Controll {};
  Plain plain;
  EXPECT_EQ(plain.Create(), nullptr);
  EXPECT_FLOAT_EQ(plain.GetValue(), 0.0f);
  EXPECT_FALSE(plain.IsClicked());
  EXPECT_FALSE(plain.WasToggled());
  EXPECT_FALSE(plain.IsPressed());
  EXPECT_FALSE(plain.IsMouseOver());
  EXPECT_FALSE(plain.Reserved());
  // The one yes-or-no query here whose base answer is true; a kind that does not override it
  // reports that it is scrolling.
  EXPECT_TRUE(plain.IsScrolling());
  EXPECT_TRUE(plain.GetSelectedItems("c").empty());
  EXPECT_TRUE(plain.GetSelectedItemName("c").empty());
  EXPECT_TRUE(plain.GetText().empty());
  const ControlRect rect = plain.GetRect();
  EXPECT_EQ(rect.x + rect.y + rect.width + rect.height, 0);
}

}  // namespace
