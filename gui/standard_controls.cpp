#include "gui/standard_controls.h"

#include "gui/sub_label.h"

void RegisterStandardControls(Super_Control::Registry& registry) {
  // Prototypes live for the whole process; instances made from them never replace them.
  static Sub_Label label;
  RegisterControlPrototype(registry, "label", &label);
}
