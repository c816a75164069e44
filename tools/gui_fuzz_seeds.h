// Seeds of the GUI's fuzz targets, written by the screen and text-table writers: one
// folder per target below root ("layers_file", "markup_tag", "unicode_text_reader",
// "text_table").
#pragma once

#include <string>

namespace tools {

bool WriteGuiFuzzSeeds(const std::string& root);

}  // namespace tools
