/*
 * Turns a save description into the fixed-size image, and supplies an empty and a full description
 * for fixtures and seeds. Profiles, high scores and snapshots are written in that order, with
 * names and lists cut or zero-filled to a set length, so the offsets in the header hold whatever
 * the content.
 */
#include "tools/save_image_writer.h"

#include "tools/byte_writer.h"

namespace tools {
namespace {

// A name of 10 units fills the field and leaves no terminating zero.
void Name(ByteWriter& out, const std::u16string& name) {
  for (size_t i = 0; i < 10; ++i) out.U16(i < name.size() ? name[i] : 0);
}

}  // namespace

std::vector<uint8_t> SaveImageBytes(const SaveImageContent& content) {
  ByteWriter out;
  // Each record takes 20 + 4 + 8 + 1004 = 1036 bytes; changing a field here moves everything after
  // it.
  for (const SaveImageProfile& p : content.profiles) {
    Name(out, p.name);
    out.U8(static_cast<uint8_t>(p.previewWorld));
    out.U8(p.previewMap);
    out.U8(static_cast<uint8_t>(p.levelWorld));
    out.U8(p.levelMap);
    out.I32(p.levelScore);
    out.I32(p.levelLives);
    for (size_t i = 0; i < 1004; ++i)
      out.U8(static_cast<uint8_t>(i < p.mapResults.size() ? p.mapResults[i] : 0));
  }
  for (const SaveImageHighScore& h : content.highScores) {
    Name(out, h.name);
    out.I32(h.score);
    out.U16(h.level);
  }
  for (const SaveImageSnapshot& s : content.snapshots) {
    out.U32(s.count);
    for (size_t i = 0; i < 2048; ++i) out.U32(i < s.ids.size() ? s.ids[i] : 0);
    out.U32(s.score);
    out.U32(s.valid);
  }
  return out.Take();
}

bool WriteSaveImage(const std::string& path, const SaveImageContent& content) {
  return WriteFile(path, SaveImageBytes(content));
}

SaveImageContent FirstStartSaveContent() { return SaveImageContent(); }

SaveImageContent FullSaveContent() {
  SaveImageContent c;
  const std::u16string names[5] = {u"Anna-Maria", u"\u00c9lodie Sch", u"J\u00fcrgen_Kno",
                                   u"Zo\u00eb \u00e5\u00f8wxyz", u"Player0005"};
  for (size_t n = 0; n < 5; ++n) {
    SaveImageProfile& p = c.profiles[n];
    p.name = names[n];
    p.previewWorld = static_cast<int8_t>(n % 4 + 1);
    p.previewMap = static_cast<uint8_t>(17 * (n + 1));
    p.levelWorld = static_cast<int8_t>(4 - n % 4);
    p.levelMap = n == 0 ? 251 : static_cast<uint8_t>(200 + n);
    p.levelScore = static_cast<int32_t>(123456 * (n + 1));
    p.levelLives = static_cast<int32_t>(n + 1);
    p.mapResults.resize(1004);
    // Every third map gets a 3, shifted by profile: profile 0 starts 3, 0, 0 and profile 1 starts
    // 0, 0, 3.
    for (size_t i = 0; i < p.mapResults.size(); ++i) p.mapResults[i] = (i + n) % 3 == 0 ? 3 : 0;
    SaveImageSnapshot& s = c.snapshots[n];
    s.count = 2048 - static_cast<uint32_t>(n);
    s.ids.resize(2048);
    // The ids climb by 7 and wrap at 2500: in the first snapshot entry 357 is 2499 and entry 358
    // is 6.
    for (size_t i = 0; i < s.ids.size(); ++i) s.ids[i] = static_cast<uint32_t>((i * 7 + n) % 2500);
    s.score = static_cast<uint32_t>(9999 * (n + 1));
    s.valid = n % 2 == 0 ? 1 : 0;
  }
  for (size_t r = 0; r < 30; ++r) {
    SaveImageHighScore& h = c.highScores[r];
    h.name = u"Rank" + std::u16string(1, static_cast<char16_t>(u'A' + r)) + u"score";
    h.score = static_cast<int32_t>(1000000 - 30000 * r);
    // The shift binds tighter than the |, so the map lands in the high byte. The last rank, r =
    // 29, has world 2 and map 233, giving 59650, which still fits 16 bits.
    h.level = static_cast<uint16_t>((r % 4 + 1) | (r * 8 + 1) << 8);
  }
  return c;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> SaveImageFuzzSeeds() {
  return {{"first_start.dat", SaveImageBytes(FirstStartSaveContent())},
          {"full.dat", SaveImageBytes(FullSaveContent())}};
}

}  // namespace tools
