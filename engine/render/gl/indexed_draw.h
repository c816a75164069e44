// The stream set-up of the indexed draw, apart from OpenGL: how the caller's vertex
// streams expand to texture units, and the process-wide cache of the last set-up that
// lets a draw with the same streams skip all array state changes.
#pragma once

#include <cstdint>

#include "engine/render/gl/vertex_element.h"

namespace Oz3 {

constexpr int kMaxExpandedStreams = 20;
constexpr int kTextureUnits = 8;

struct StreamCache {
  VertexElement entries[kMaxExpandedStreams];
  int length = -1;  // -1: nothing cached, the next draw sets its arrays
};

StreamCache& GetStreamCache();
// The start-up row: twenty empty records, nothing cached.
void ClearStreamCache();
// A buffer that goes takes every cached set-up that refers to it along: its name or its
// memory may come back for another buffer.
void ForgetStreamsOf(const DataBuffer* buffer);

// Expands streams for the cache: a texture-coordinate stream gives one entry for every
// unit whose set number (texCoordSets, one per unit) equals its set, with the set replaced
// by the unit; a colour stream gives none while colours are ignored; every other stream
// gives itself. At most kMaxExpandedStreams entries; returns how many.
int ExpandStreams(const VertexElement* streams, int count, const int32_t texCoordSets[kTextureUnits],
                  bool coloursIgnored, VertexElement out[kMaxExpandedStreams]);

// Exchanges the first position stream with the last stream, so that the vertex pointer is
// set last.
void MovePositionLast(VertexElement* streams, int count);

// True when the expansion equals the cached one.
bool MatchesStreamCache(const VertexElement* expanded, int count);
void StoreStreamCache(const VertexElement* expanded, int count);

}  // namespace Oz3
