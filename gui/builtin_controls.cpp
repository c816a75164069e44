#include "gui/builtin_controls.h"

#include "gui/control.h"
#include "gui/standard_controls.h"

namespace {

// One prototype per kind, made on first registration and kept for the program's life.
template <class Kind>
void Register(const char* word) {
  static Kind prototype;
  RegisterControlPrototype(word, &prototype);
}

}  // namespace

void RegisterBuiltinControls() {
  static const bool registered = [] {
    // The plain image group (Sub_Layer) is what a group naming no word becomes; it takes no
    // word of its own, so that it never outranks a real kind named in the same tag.
    RegisterStandardControls(ControlRegistry());
    return true;
  }();
  (void)registered;
}
