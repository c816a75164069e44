// The pages of the help screen's tabs, each written into its "<page tab=...>" group.
#pragma once

#include <string>

#include "tools/menu_builder.h"

namespace tools::menus {

// page: "objectives", "controls" or "bonuses"; the controls go under m.prefix.
void HelpPage(Menu& m, const std::string& page);

}  // namespace tools::menus
