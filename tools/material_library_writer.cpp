// The material library beside a scene, as the engine's MaterialLibrary reads it.
#include "tools/byte_writer.h"
#include "tools/scene_writer.h"

namespace tools {

namespace {

// Length without the NUL, then the characters and the NUL.
void LibraryText(ByteWriter& out, const std::string& text) {
  out.U32(static_cast<uint32_t>(text.size()));
  // c_str() ends in a NUL at index size(), so reading one byte more stays in bounds; an empty text
  // still writes its zero length and the NUL.
  out.Bytes(text.c_str(), text.size() + 1);
}

}  // namespace

std::vector<uint8_t> WriteMaterialLibrary(const std::vector<LibraryMaterial>& materials) {
  ByteWriter out;
  out.U32(0);
  out.U32(static_cast<uint32_t>(materials.size()));
  for (const LibraryMaterial& m : materials) LibraryText(out, m.name);
  // The bodies carry no name, so they must follow the order of the names above: the third body
  // belongs to the third name.
  for (const LibraryMaterial& m : materials) {
    out.U32(m.version);
    // The version just written decides the layout: 1 goes straight to the texts, 2 adds the
    // description.
    if (m.version >= 2) LibraryText(out, m.description);
    out.U32(static_cast<uint32_t>(m.texts.size()));
    for (const auto& [key, value] : m.texts) {
      LibraryText(out, key);
      LibraryText(out, value);
    }
    out.U32(static_cast<uint32_t>(m.params.size()));
    for (const LibraryParam& p : m.params) {
      LibraryText(out, p.key);
      out.U32(p.type);
      // A parameter of neither type below ends after its type, with no value written.
      if (p.type == LibraryParam::kVector) {
        for (float f : p.vector) out.F32(f);
      } else if (p.type == LibraryParam::kTexture) {
        LibraryText(out, p.file);
        // Below version 3 a texture is its file name alone.
        if (m.version >= 3) {
          out.U32(p.value);
          out.U8(p.byte);
        }
      }
    }
  }
  return out.Take();
}

}  // namespace tools
