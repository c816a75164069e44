// The indexed draw: stream expansion and the stream cache, and Device_GL's drawing slots.
#include "engine/render/gl/indexed_draw.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>

#include "engine/render/gl/data_buffer.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/frame_stats.h"

namespace Oz3 {
namespace {
// One cache serves the whole process. It mirrors the client array state that the last full set-up
// in DrawIndexed left in OpenGL, so code that changes those arrays elsewhere has to clear it.
StreamCache gStreamCache;
}  // namespace

StreamCache& GetStreamCache() { return gStreamCache; }

void ClearStreamCache() { gStreamCache = StreamCache(); }

void ForgetStreamsOf(const DataBuffer* buffer) {
  const int length = std::max(gStreamCache.length, 0);
  for (int i = 0; i < length; ++i) {
    if (gStreamCache.entries[i].buffer == buffer) {
      // One reference is enough to drop the whole set-up, because entries are only compared as a
      // complete list. The entries stay in place, but no expansion has a count of -1, so they can
      // no longer match.
      gStreamCache.length = -1;
      return;
    }
  }
}

int ExpandStreams(const VertexElement* streams, int count, const int32_t texCoordSets[kTextureUnits],
                  bool coloursIgnored, VertexElement out[kMaxExpandedStreams]) {
  int n = 0;
  // Both loops test n, so out is never written past its end however many units a stream feeds.
  for (int i = 0; i < count && n < kMaxExpandedStreams; ++i) {
    const VertexElement& s = streams[i];
    if (s.semantic == VertexElement::kTexCoord) {
      for (int unit = 0; unit < kTextureUnits && n < kMaxExpandedStreams; ++unit) {
        // One stream can feed several units. With texCoordSets starting 0, 1, 0, a stream of set 0
        // gives two entries, one with set 0 and one with set 2.
        if (texCoordSets[unit] != static_cast<int32_t>(s.set)) continue;
        out[n] = s;
        out[n].set = static_cast<uint32_t>(unit);
        ++n;
      }
    } else if (s.semantic == VertexElement::kColour && coloursIgnored) {
      continue;
    } else {
      out[n++] = s;
    }
  }
  return n;
}

void MovePositionLast(VertexElement* streams, int count) {
  for (int i = 0; i < count; ++i) {
    if (streams[i].semantic == VertexElement::kPosition) {
      // The caller's array is changed in place: position, normal, texture coordinate becomes
      // texture coordinate, normal, position. A position already last swaps with itself, so with a
      // single position stream a second call changes nothing.
      std::swap(streams[i], streams[count - 1]);
      return;
    }
  }
}

bool MatchesStreamCache(const VertexElement* expanded, int count) {
  // An empty cache has length -1 and fails here. The comparison after it goes entry by entry, so
  // the same streams in another order count as a miss.
  if (gStreamCache.length != count) return false;
  return std::equal(expanded, expanded + count, gStreamCache.entries);
}

void StoreStreamCache(const VertexElement* expanded, int count) {
  // The count must not exceed kMaxExpandedStreams; ExpandStreams guarantees that for the list
  // DrawIndexed passes.
  std::copy(expanded, expanded + count, gStreamCache.entries);
  gStreamCache.length = count;
}

}  // namespace Oz3

namespace {

// Type codes other than float, short and unsigned byte keep the type before them.
GLenum ComponentType(uint32_t code, GLenum previous) {
  switch (code) {
    case VertexElement::kFloat32: return GL_FLOAT;
    case VertexElement::kShort: return GL_SHORT;
    case VertexElement::kUnsignedByte: return GL_UNSIGNED_BYTE;
    default: return previous;
  }
}

const void* Address(const VertexElement& s) {
  // A stream without a buffer has base 0, so its offset is the whole address. Binding happens
  // here, which is why Address is called inside each pointer call's argument list and not earlier.
  const uintptr_t base = s.buffer ? s.buffer->Bind() : 0;
  return reinterpret_cast<const void*>(base + s.offset);
}

}  // namespace

// Draws triangles from the given streams, reordering the caller's array on the way. Array state is
// rebuilt only when the expanded streams differ from the cached ones, and it stays enabled
// afterwards for the next draw to reuse. The indices argument is a memory address, or an offset
// when an index buffer is bound.
void Device_GL::DrawIndexed(int, const void* indices, int indexBits, int, int indexCount,
                            VertexElement* streams, int streamCount, int, int) {
  if (!ready_ || indexCount <= 0 || streamCount <= 0 || !streams) return;
  // Without frame-buffer objects the picture lies in the back buffer, and ResolveTarget copies it
  // to the texture only if the target was marked as drawn.
  if (!useFrameBufferObjects_) MarkTargetDrawn();
  LoadModelView(2);
  const GLenum indexType =
      indexBits == 8 ? GL_UNSIGNED_BYTE : indexBits == 16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

  Oz3::FrameStats& stats = Oz3::GetFrameStats();
  // The position goes last before the comparison, so that a caller drawing the same array
  // again finds it as the cache holds it.
  Oz3::MovePositionLast(streams, streamCount);
  VertexElement expanded[Oz3::kMaxExpandedStreams];
  const int expandedCount =
      Oz3::ExpandStreams(streams, streamCount, texCoordSets_, vertexColoursIgnored_, expanded);
  if (!Oz3::MatchesStreamCache(expanded, expandedCount)) {
    // On a miss every array is switched off first. One left on from earlier streams would still be
    // read through its old pointer during this draw.
    ++stats.stateSetups;
    const bool multitexture = features_.multitexture;
    if (multitexture) {
      for (int unit = 0; unit < Oz3::kTextureUnits; ++unit) {
        // The texture coordinate array is switched per unit, so each unit has to be selected in
        // turn.
        glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (features_.secondaryColour) glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    // The cache takes the expanded list, but the loop below walks the caller's streams and maps
    // sets to units again. That mapping and the one in ExpandStreams must stay in step.
    Oz3::StoreStreamCache(expanded, expandedCount);

    auto texCoordArray = [&](int unit, const VertexElement& s, GLenum type) {
      if (multitexture) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
      } else if (unit != 0) {
        // Without multitexturing there is only unit 0, so streams for other units are skipped.
        return;
      }
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(static_cast<GLint>(s.count), type, static_cast<GLsizei>(s.stride), Address(s));
    };
    // Carried from stream to stream because ComponentType falls back on it: a stream with an
    // unlisted code that follows a short one is read as shorts.
    GLenum type = GL_FLOAT;
    for (int i = 0; i < streamCount; ++i) {
      const VertexElement& s = streams[i];
      type = ComponentType(s.type, type);
      const GLint count = static_cast<GLint>(s.count);
      const GLsizei stride = static_cast<GLsizei>(s.stride);
      switch (s.semantic) {
        case VertexElement::kTexCoord:
          for (int unit = 0; unit < Oz3::kTextureUnits; ++unit) {
            if (texCoordSets_[unit] == static_cast<int32_t>(s.set)) texCoordArray(unit, s, type);
          }
          break;
        case VertexElement::kPosition:
          glEnableClientState(GL_VERTEX_ARRAY);
          glVertexPointer(count, type, stride, Address(s));
          break;
        case VertexElement::kNormal:
          glEnableClientState(GL_NORMAL_ARRAY);
          glNormalPointer(type, stride, Address(s));
          break;
        case VertexElement::kColour:
          glEnableClientState(GL_COLOR_ARRAY);
          glColorPointer(count, type, stride, Address(s));
          break;
        case VertexElement::kTexCoordUnit6:
          // This semantic names its unit itself and does not consult texCoordSets_.
          texCoordArray(6, s, type);
          break;
        case VertexElement::kTexCoordUnit7:
          texCoordArray(7, s, type);
          break;
        case VertexElement::kSecondaryColour:
          // OpenGL accepts only three components for the secondary colour, so streams with another
          // count are left out.
          if (count == 3 && features_.secondaryColour) {
            glEnableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
            glSecondaryColorPointerEXT(count, type, stride, Address(s));
          }
          break;
        default:
          break;
      }
    }
  }
  glDrawElements(GL_TRIANGLES, indexCount, indexType, indices);
  ++stats.drawCalls;
  // OpenGL ignores an incomplete last triangle, and the division does the same: 7 indices count as
  // 2 triangles.
  stats.triangles += indexCount / 3;
}

void Device_GL::DrawFromMemory(int primitive, const void* indices, int indexBits, int unused,
                               int indexCount, VertexElement* streams, int streamCount,
                               int unused2, int unused3) {
  if (!ready_ || !indices) return;
  // While a buffer is bound, OpenGL reads a pointer as an offset into it. Both targets are
  // released so that the addresses in plain memory are taken as they are.
  if (useBufferObjects_) {
    Oz3::UnbindBufferTarget(false);
    Oz3::UnbindBufferTarget(true);
  }
  // One set-up is counted for each call here, whether or not the streams match the cache in
  // DrawIndexed.
  ++Oz3::GetFrameStats().stateSetups;
  DrawIndexed(primitive, indices, indexBits, unused, indexCount, streams, streamCount, unused2,
              unused3);
}

void Device_GL::DrawBuffers(int primitive, DataBuffer* indices, int indexBits, int unused,
                            int indexCount, VertexElement* streams, int streamCount, int unused2,
                            int unused3) {
  // The indices must lie inside the buffer.
  const uint64_t width = indexBits == 8 ? 1 : indexBits == 16 ? 2 : 4;
  // The product is taken in 64 bits because a large count times 4 would not fit in 32. For
  // example, 1500 indices of 16 bits need 3000 bytes, and a buffer of 2999 is refused.
  if (!ready_ || !indices || indexCount <= 0 || uint64_t(indexCount) * width > indices->Size())
    return;
  const auto address = reinterpret_cast<const void*>(indices->Bind());
  DrawIndexed(primitive, address, indexBits, unused, indexCount, streams, streamCount, unused2,
              unused3);
}
