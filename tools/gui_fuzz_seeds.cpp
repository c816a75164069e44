/*
 * Writes small text inputs below one root folder, with a subfolder per reader: screen layers and
 * paths, single tags, one text in six encodings and a pair of string tables per language. One
 * screen is built in memory and then asked for its layers and its paths, so both seeds describe
 * the same screen. A failed write doesn't stop the later ones, but it makes the final result
 * false.
 */
#include "tools/gui_fuzz_seeds.h"

#include "tools/byte_writer.h"
#include "tools/language_folder_writer.h"
#include "tools/screen_writer.h"
#include "tools/text_table_writer.h"

namespace tools {
namespace {

ScreenWriter SeedScreen() {
  ScreenWriter writer(1024, 768);
  ScreenLayer layer;
  // One layer object is reused throughout: only its name changes, so each layer is 32 by 16
  // without a picture.
  layer.width = 32;
  layer.height = 16;
  layer.image.kind = LayerImage::Kind::kNone;
  layer.name = "<background>";
  writer.Layer(layer);
  writer.Style({"title", "fonts/title.png", "fonts/title.data", 0xFF204080, 1, 2, 1, 1});
  writer.BeginGroup("<button name=play snap=right,bottom>");
  for (const char* state : {"<normal>", "<clicked>", "<over>", "<disabled>", "<label style=title>"}) {
    layer.name = state;
    writer.Layer(layer);
  }
  writer.BeginGroup("<tab name=t1>");
  layer.name = "<slider name=\"music volume\">";
  writer.Layer(layer);
  // The tab group was opened inside the button group, so two ends are needed here.
  writer.EndGroup().EndGroup();
  ScreenPath path;
  path.name = "Path 1";
  path.segments.push_back({false, {{0, 0, 0, 0, 0, 0, 5}, {10, 0, 9, 1, 11, -1, 7}}});
  path.segments.push_back({true, {{1, 2, 3, 4, 5, 6, 7}}});
  writer.Path(path);
  return writer;
}

}  // namespace

bool WriteGuiFuzzSeeds(const std::string& root) {
  const ScreenWriter screen = SeedScreen();
  bool ok = WriteTextFile(root + "/layers_file/layers_QV.txt", screen.LayersText());
  // The write stands left of && so that it still runs when ok is already false.
  ok = WriteTextFile(root + "/layers_file/paths.txt", screen.PathsText()) && ok;
  ok = WriteTextFile(root + "/gui_screen/layers_QV.txt", FeatureScreenLayers()) && ok;
  for (const char* target : {"layers_file", "gui_screen"})
    ok = WriteTextFile(root + "/" + target + "/extreme_numbers.txt", ExtremeNumbersScreenLayers()) && ok;

  const char* tags[] = {"<button name=ok>", "<a v=w,x;y|z>", "<label text=\"a b\"\"c\">",
                        "/<list name=maps hide>/<normal>"};
  for (size_t i = 0; i < std::size(tags); ++i)
    ok = WriteTextFile(root + "/markup_tag/tag_" + std::to_string(i) + ".txt", tags[i]) && ok;

  // Mixes CRLF, bare LF, an empty line and characters of one to four UTF-8 bytes; the emoji takes
  // a surrogate pair in UTF-16. The last line has no line end.
  const std::u32string text = FromUtf8("Zurück\r\nÉté €\n\nПривет 日本語 😀\nlast");
  const struct {
    const char* name;
    TextEncoding encoding;
  } encodings[] = {{"utf8", TextEncoding::kUtf8},         {"utf8_bom", TextEncoding::kUtf8Bom},
                   {"utf16le", TextEncoding::kUtf16LE},   {"utf16be", TextEncoding::kUtf16BE},
                   {"utf32le", TextEncoding::kUtf32LE},   {"utf32be", TextEncoding::kUtf32BE}};
  for (const auto& e : encodings)
    ok = WriteText(root + "/unicode_text_reader/" + e.name + ".txt", text, e.encoding) && ok;

  for (const char* code : kLanguageCodes) {
    const LanguageTexts texts = DemoLanguageTexts(code);
    ok = WriteTextTable(root + "/text_table/" + code + "_games.txt", texts.games,
                        TextEncoding::kUtf8Bom) && ok;
    ok = WriteTextTable(root + "/text_table/" + code + "_menu.txt", texts.menu,
                        TextEncoding::kUtf16LE, true) && ok;
  }
  return ok;
}

}  // namespace tools
