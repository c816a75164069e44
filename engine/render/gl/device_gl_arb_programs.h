// The ARB-program device's fragment program texts and its shader folder, apart from
// OpenGL: the fourteen built-in programs, the override files that may replace them, the
// reader of shader-folder texts and the folder effects' blend descriptor.
#pragma once

#include <cstdint>
#include <string>

namespace ArbPrograms {

// The built-in "!!ARBfp1.0" text of row 0 (no fog) or 1 (linear fog) and column 0 to 6:
// colour, textured, texture only, refraction, lightmap, double modulate, self-illuminated.
// "primary" is the lit or given vertex colour; t0 and t1 sample units 0 and 1 with their
// own coordinates. Environment parameters: 0 the target's viewport, 1 the screen
// background's size, 2 the fog colour, 3 the fog parameters (linear between y and z).
std::string BuiltInText(int row, int column);

// The override's file name in the shader folder: "%d_%d.txt" with row and column.
std::string OverrideFileName(int row, int column);

// A shader-folder text is refused above this size: what it costs to read stays bounded.
inline constexpr uint64_t kMaxTextSize = 256 * 1024;

enum class ReadResult { kRead, kMissing, kEmpty, kTooLong };
// Reads folder + "/" + name whole: its lines concatenated as they stand, line ends kept,
// however long a line is. text is empty unless the result is kRead.
ReadResult ReadShaderText(const std::string& folder, const std::string& name, std::string& text);

// A folder effect's ".mat" descriptor: three decimal integers, blend enabled (non-zero),
// source and destination factor (OpenGL enumeration values). False, leaving the values as
// they were, when the text does not start with three integers.
bool ParseEffectDescriptor(const std::string& text, bool& blend, uint32_t& source,
                           uint32_t& destination);

}  // namespace ArbPrograms
