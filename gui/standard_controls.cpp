/*
 * Creates one prototype object for each standard control class and binds it to the tag words that
 * stand for it. The prototypes are function statics, built on the first call, so the pointers
 * handed to the registry stay valid after the function returns. A new standard control needs its
 * static and its word added here.
 */
#include "gui/standard_controls.h"

#include "gui/background.h"
#include "gui/canvas.h"
#include "gui/inventory.h"
#include "gui/progress_bar.h"
#include "gui/slider.h"
#include "gui/sub_button.h"
#include "gui/sub_label.h"
#include "gui/sub_list.h"
#include "gui/text_box.h"

void RegisterStandardControls(Super_Control::Registry& registry) {
  // Prototypes live for the whole process; instances made from them never replace them.
  static Sub_Button button;
  static Sub_Label label;
  // Three words share one prototype; Sub_Button::Init reads the word again from the tag to choose
  // its kind.
  RegisterControlPrototype(registry, "button", &button);
  RegisterControlPrototype(registry, "checkbox", &button);
  RegisterControlPrototype(registry, "radio", &button);
  static Sub_TextBox textBox;
  RegisterControlPrototype(registry, "label", &label);
  RegisterControlPrototype(registry, "textbox", &textBox);
  static Sub_Slider slider;
  static Sub_ProgressBar progressBar;
  RegisterControlPrototype(registry, "slider", &slider);
  RegisterControlPrototype(registry, "progressbar", &progressBar);
  static Sub_Canvas canvas;
  static Sub_Background background;
  static Sub_Cursor cursor;
  static Sub_Inventory inventory;
  RegisterControlPrototype(registry, "canvas", &canvas);
  RegisterControlPrototype(registry, "background", &background);
  RegisterControlPrototype(registry, "cursor", &cursor);
  RegisterControlPrototype(registry, "inventory", &inventory);
  static Sub_List list;
  RegisterControlPrototype(registry, "list", &list);
}
