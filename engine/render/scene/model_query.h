// Track sampling for the model core. Animation time is a float in frames; a track of n
// entries covers frames 0 to n - 1 and repeats with period n - 1.
#pragma once

#include <cstdint>
#include <span>

#include "engine/math/model_math.h"
#include "engine/render/scene/scene_records.h"

// The whole frame (toward zero) and the fraction above floor(time). A time that is not a
// number or lies beyond the 32-bit frame range counts as frame 0.
void SplitFrameTime(float time, int& frame, float& fraction);

// A negative time counts as 0; an empty track gives 0, one entry that entry.
float SampleFloatTrack(std::span<const float> track, float time);
Float3 SampleVec3Track(std::span<const Float3> track, float time);
// Keys with their ends at frame `frame`, blended towards the next key by `fraction` on the
// last frame a key covers.
Matrix34 SampleNodeKeys(std::span<const Matrix34> keys, std::span<const uint16_t> ends,
                        int frame, float fraction);
