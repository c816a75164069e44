// The world text files: trigger animations ("Data/world_N.txt") and explosion parts
// ("Data/world_N_colors.txt"), world N = 1-4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/board.h"

namespace Brixel {

constexpr int kMaxColourValue = 78;
// The longest animation the 20.12 frame can play: its last frame, a second's step (30
// frames) past the count, must still fit.
constexpr int kMaxAnimFrames = (INT32_MAX - 30 * 4096) / 4096 - 1;

// Splits at line feeds, dropping empty lines and lines beginning with "//"; a trailing
// carriage return is cut so files written on either system read alike.
std::vector<std::string> splitTextLines(const std::string& text);
bool readTextLines(const std::string& path, std::vector<std::string>& lines);

// "anim <id> <fraction> <interval> [frames]" lines; the fraction is clamped to 0-1 and the
// frame count to kMaxAnimFrames; lines with a missing or bad number, a negative interval or
// a frame count below 1 are skipped.
std::vector<TriggerAnim> parseTriggerAnims(const std::vector<std::string>& lines);
// "<index> <value>" lines into 75 entries; an index outside 0-74 or a value outside 0-78
// is skipped (a value is a model part).
std::vector<int> parseExplosionColours(const std::vector<std::string>& lines);

// world 0-3; false (and the list unchanged) when the world is out of range or the file missing.
bool loadTriggerAnims(int world, std::vector<TriggerAnim>& list);
bool loadExplosionColours(int world, std::vector<int>& colours);

}  // namespace Brixel
