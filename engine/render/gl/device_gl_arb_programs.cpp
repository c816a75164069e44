// The ARB-program device's built-in fragment programs, its override file names, the
// shader-folder reader and the folder effects' descriptor.
#include "engine/render/gl/device_gl_arb_programs.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/file.h"

namespace ArbPrograms {
namespace {

// Each column leaves its result in `colour`.
const char* const kColumns[7] = {
    // 0: colour.
    "MOV colour, fragment.color;\n",
    // 1: textured.
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL colour, t0, fragment.color;\n",
    // 2: texture only.
    "TEX colour, fragment.texcoord[0], texture[0], 2D;\n",
    // 3: refraction: the screen behind, moved by the blue and green of the refraction map.
    "PARAM viewport = program.env[0];\n"
    "PARAM screen = program.env[1];\n"
    "PARAM half = {0.5, 0.5, 0.5, 0.5};\n"
    "PARAM strength = {0.1, 0.1, 0.1, 0.1};\n"
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
    "SUB t0, t0, half;\n"
    "SUB uv, fragment.position, viewport;\n"
    "RCP size.x, screen.x;\n"
    "RCP size.y, screen.y;\n"
    "MUL uv.xy, uv, size;\n"
    "MAD uv.xy, t0.zyzz, strength, uv;\n"
    "TEX t1, uv, texture[1], 2D;\n"
    "MUL colour, t1, fragment.color;\n",
    // 4: lightmap: the lit texture twice times the lightmap.
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL c, t0, fragment.color;\n"
    "TEX t1, fragment.texcoord[1], texture[1], 2D;\n"
    "MUL t1, t1, c;\n"
    "ADD colour.xyz, t1, t1;\n"
    "MOV colour.w, c.w;\n",
    // 5: double modulate.
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL t0, t0, fragment.color;\n"
    "ADD colour.xyz, t0, t0;\n"
    "MOV colour.w, fragment.color.w;\n",
    // 6: self-illuminated: the lit texture premultiplied, plus the glow by the colour's alpha.
    "TEX t0, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL c, t0, fragment.color;\n"
    "TEX t1, fragment.texcoord[1], texture[1], 2D;\n"
    "MUL t1, t1, fragment.color.w;\n"
    "MAD colour.xyz, c, c.w, t1;\n"
    "MOV colour.w, c.w;\n",
};

constexpr const char* kPlainEnd = "MOV result.color, colour;\nEND\n";

// Linear fog by the eye distance, 1 / w of the window position: none at env3.y, all at
// env3.z; alpha unchanged.
constexpr const char* kFogEnd =
    "PARAM fogColour = program.env[2];\n"
    "PARAM fog = program.env[3];\n"
    "TEMP depth;\n"
    "RCP depth.x, fragment.position.w;\n"
    "SUB depth.x, depth.x, fog.y;\n"
    "SUB depth.y, fog.z, fog.y;\n"
    "RCP depth.y, depth.y;\n"
    "MUL_SAT depth.x, depth.x, depth.y;\n"
    "LRP result.color.xyz, depth.x, fogColour, colour;\n"
    "MOV result.color.w, colour.w;\n"
    "END\n";

constexpr int kRefraction = 3;

}  // namespace

std::string BuiltInText(int row, int column) {
  if (row < 0 || row > 1 || column < 0 || column > 6) return std::string();
  std::string text = "!!ARBfp1.0\nTEMP t0, t1, c, uv, size, colour;\n";
  text += kColumns[column];
  // The screen behind a refracting part is fogged already.
  text += row == 1 && column != kRefraction ? kFogEnd : kPlainEnd;
  return text;
}

std::string OverrideFileName(int row, int column) {
  char name[32];
  std::snprintf(name, sizeof name, "%d_%d.txt", row, column);
  return name;
}

ReadResult ReadShaderText(const std::string& folder, const std::string& name, std::string& text) {
  text.clear();
  std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(folder + "/" + name, "r");
  if (!file) return ReadResult::kMissing;
  std::string read;
  char chunk[4096];
  for (;;) {
    const uint64_t got = file->Read(chunk, sizeof chunk);
    if (got == 0) break;
    if (read.size() + got > kMaxTextSize) return ReadResult::kTooLong;
    read.append(chunk, static_cast<size_t>(got));
  }
  if (read.empty()) return ReadResult::kEmpty;
  text = std::move(read);
  return ReadResult::kRead;
}

bool ParseEffectDescriptor(const std::string& text, bool& blend, uint32_t& source,
                           uint32_t& destination) {
  int enabled = 0, from = 0, to = 0;
  if (std::sscanf(text.c_str(), "%d%d%d", &enabled, &from, &to) != 3) return false;
  blend = enabled != 0;
  source = static_cast<uint32_t>(from);
  destination = static_cast<uint32_t>(to);
  return true;
}

}  // namespace ArbPrograms
