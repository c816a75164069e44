// The written screen with one control of each kind, read back as a layer list: every group
// becomes the control its tag names, and the list's items take their own layers' names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/layers_file.h"
#include "gui/standard_controls.h"
#include "gui/sub_list.h"
#include "tests/gui/control_test_support.h"
#include "tools/screen_writer_controls.h"

namespace {

// Checks without a display that written layers turn into the right controls, and that the standard
// words register once. The fixture supplies a recording device and MakeScreen, which creates one
// control per top-level group in file order; the registration test needs no fixture and works on a
// registry of its own.
class ControlsScreenTest : public guitest::ControlTest {};

TEST_F(ControlsScreenTest, EveryGroupBecomesItsControl) {
  tools::ControlsScreen places;
  ASSERT_TRUE(tools::WriteControlsScreen(dir.file("menu/controls"), places));
  LayersFile file;
  file.Load(dir.file("menu/controls"));
  ASSERT_EQ(file.designWidth, 640);
  // Passing false skips loading resources: the image paths are still as the layer list gives them,
  // and only types and parsed items are checked.
  const std::vector<Super_Control*> made = MakeScreen(file, false);
  std::vector<std::string> types;
  for (Super_Control* c : made) types.push_back(c->typeName);
  EXPECT_EQ(types, (std::vector<std::string>{"background", "label", "button", "checkbox",
                                             "radio", "radio", "slider", "progressbar", "list",
                                             "canvas", "inventory", "textbox", "cursor"}));
  // Index 8 is the ninth group in file order, the "list" entry above; adding a group before it
  // shifts this index.
  auto* list = dynamic_cast<Sub_List*>(made[8]->implementation);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(made[8]->name, "levels");
  ASSERT_EQ(list->collections.size(), 1u);
  ASSERT_EQ(list->collections[0].items.size(), 2u);
  EXPECT_EQ(list->collections[0].items[0].name, "one");
  EXPECT_EQ(list->collections[0].items[1].text, L"Level two");
  EXPECT_EQ(list->totalColumns, 2);
}

}  // namespace

namespace {

TEST(StandardControls, RegisterEveryWordOnceAndKeepThePrototypes) {
  Super_Control::Registry registry;
  RegisterStandardControls(registry);
  std::vector<std::string> words;
  for (const auto& entry : registry) words.push_back(entry.first);
  // The registry's own sorted order, not the order of registration.
  EXPECT_EQ(words, (std::vector<std::string>{"background", "button", "canvas", "checkbox",
                                             "cursor", "inventory", "label", "list",
                                             "progressbar", "radio", "slider", "textbox"}));
  EXPECT_EQ(registry.at("button"), registry.at("checkbox"));
  EXPECT_EQ(registry.at("button"), registry.at("radio"));
  // A copy of words and pointers, so the comparison also catches a word bound to a different
  // prototype.
  const Super_Control::Registry first = registry;
  RegisterStandardControls(registry);
  EXPECT_EQ(registry, first);
  // An instance made later never takes a word's place.
  Super_Control::Sub_Controll* made = registry.at("slider")->Create();
  RegisterControlPrototype(registry, "slider", made);
  EXPECT_EQ(registry.at("slider"), first.at("slider"));
  // The registry kept its first prototype, so this instance still belongs to the test.
  delete made;
}

}  // namespace
