// The 2D overlay pass: the images queued by CRender::Image over the finished scene, in
// submission order. Consecutive records of one image and mode are placed on the CPU and
// drawn in one call; a lone record is drawn under its placement.
#include <algorithm>

#include "engine/render/core/crender.h"
#include "engine/render/core/core_device.h"
#include "engine/render/gl/device.h"
#include "engine/render/core/image.h"
#include "engine/render/core/render_records.h"

namespace {

constexpr float kIdentity44[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kIdentity34[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
constexpr float kWhite[4] = {1, 1, 1, 1};

// The unit square as x, y, z, u, v. Textures hold their rows top first (a flipped one is
// turned round by the device), so v runs down the screen with y.
constexpr float kUnitQuad[4][5] = {
    {0, 1, 0, 0, 1}, {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}};

// The position of a mode's technique among the "default2d" techniques (k2DTechniqueNames),
// or -1 for a mode that draws nothing.
int TechniqueIndexOf(int mode) {
  static constexpr int kByMode[8] = {0, 1, 2, 4, 5, 6, -1, 3};
  return mode >= 0 && mode < 8 ? kByMode[mode] : -1;
}

// A record's own vertices, or the unit quad's four.
size_t VertexCount(const Quad2D& record) {
  return record.geometry ? 4 * static_cast<size_t>(std::max(record.quadCount, 0)) : 4;
}

// The additive modes sample the self-illumination texture.
bool UsesSelfIllum(int mode) { return mode == 2 || mode == 7; }

VertexElement Stream2D(const void* vertices, size_t byte, uint32_t stride, uint32_t count,
                       uint32_t semantic) {
  VertexElement e;
  e.offset = reinterpret_cast<uintptr_t>(vertices) + byte;
  e.stride = stride;
  e.count = count;
  e.semantic = semantic;
  return e;
}

void Place(const Matrix34& m, float x, float y, float z, float out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m.at(r, 0) * x + m.at(r, 1) * y + m.at(r, 2) * z + m.at(r, 3);
}

// The upright rectangle (left, top, right, bottom in screen units) a record's four
// corners span; false when they span anything else (turned, or more than one quad).
bool UprightRectangle(const Quad2D& record, float out[4]) {
  if (record.geometry && record.quadCount != 1) return false;
  float c[4][3];
  for (int k = 0; k < 4; ++k) {
    const float* g = record.geometry ? record.geometry + 5 * k : kUnitQuad[k];
    Place(record.placement, g[0], g[1], g[2], c[k]);
  }
  const bool sidesDown = c[0][0] == c[1][0] && c[2][0] == c[3][0] && c[0][1] == c[3][1] && c[1][1] == c[2][1];
  const bool sidesAcross = c[0][1] == c[1][1] && c[2][1] == c[3][1] && c[0][0] == c[3][0] && c[1][0] == c[2][0];
  if (!sidesDown && !sidesAcross) return false;
  out[0] = std::min(c[0][0], c[2][0]);
  out[1] = std::min(c[0][1], c[2][1]);
  out[2] = std::max(c[0][0], c[2][0]);
  out[3] = std::max(c[0][1], c[2][1]);
  return true;
}

}  // namespace

float CRender::Scale2D() const { return aspect_ > 0 ? pixelAspect_ / aspect_ : pixelAspect_; }

void CRender::Begin2DPass() {
  const float a = Scale2D();
  Oz3::Matrix4 projection;
  const float rows[16] = {2 * a, 0, 0, -a, 0, -2, 0, 1, 0, 0, -1, 0, 0, 0, 0, 1};
  std::copy(rows, rows + 16, projection.m);
  device_->SetProjection(projection, kIdentity34);
  static constexpr float kNoFog[4] = {-1, 0, 0, 0};
  SetParameter(parameters_.fog, kNoFog, 4);
  sceneFogBound_ = false;
  SetParameter(parameters_.modelMatrix, kIdentity34, 12);
  SetParameter(parameters_.textureMatrixDif, kIdentity44, 16);
  SetParameter(parameters_.textureMatrixLight, kIdentity44, 16);
  SetParameter(parameters_.textureMatrixSelf, kIdentity44, 16);
}

void CRender::Draw2D() {
  if (quads2D_.empty()) return;
  Begin2DPass();
  const int n = static_cast<int>(quads2D_.size());
  for (int i = 0; i < n;) {
    const Quad2D& first = quads2D_[i];
    // The run's end and its vertex count in one sweep.
    size_t vertices = VertexCount(first);
    int end = i + 1;
    for (; end < n && quads2D_[end].image == first.image && quads2D_[end].mode == first.mode; ++end)
      vertices += VertexCount(quads2D_[end]);
    if (TechniqueIndexOf(first.mode) < 0) {
      // Nothing of this mode is drawn.
    } else if (FillRun2D(&first, end - i)) {
      // Filled by the device.
    } else if (end - i == 1) {
      SetParameter(parameters_.modelMatrix, first.placement.m, 12);
      DrawQuad2DSingle(first);
    } else {
      SetParameter(parameters_.modelMatrix, kIdentity34, 12);
      PlaceBatch2D(&first, end - i, vertices);
      DrawQuad2DBatch(first.image, batch2D_.data(), static_cast<int>(batch2D_.size() / 4),
                      first.mode);
    }
    i = end;
  }
}

bool CRender::FillRun2D(const Quad2D* records, int count) {
  // A fill: no blending, a picture of one colour, untinted. Runs are of one image and mode.
  if (records[0].mode != 0 || !records[0].image) return false;
  uint8_t texel[4];
  {
    Oz3::MutexLock lock(records[0].image->mutex);
    const DeviceTexture* texture = records[0].image->texture;
    if (!texture || !texture->uniform) return false;
    std::copy(texture->texel, texture->texel + 4, texel);
  }
  // Each record's rectangle, placed once: the run is filled only when every one is a fill.
  auto* rectangles = static_cast<float*>(arena_.Alloc(size_t(count) * 4 * sizeof(float), alignof(float)));
  for (int r = 0; r < count; ++r) {
    if (!UprightRectangle(records[r], rectangles + 4 * r)) return false;
    for (float c : records[r].colour)
      if (c != 1.0f) return false;
  }
  const float colour[4] = {texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f};
  const float a = Scale2D();
  for (int r = 0; r < count; ++r) {
    const float* s = rectangles + 4 * r;
    // The 2D projection: x to 2a x - a, y to 1 - 2 y.
    const float ndc[4] = {2 * a * s[0] - a, 1 - 2 * s[3], 2 * a * s[2] - a, 1 - 2 * s[1]};
    // A device fills always or never: only the first fill can find that it does not.
    if (!device_->FillRect(ndc, colour)) return false;
  }
  return true;
}

void CRender::PlaceBatch2D(const Quad2D* records, int count, size_t vertices) {
  batch2D_.resize(vertices);
  BatchVertex2D* out = batch2D_.data();
  for (int r = 0; r < count; ++r) {
    const Quad2D& q = records[r];
    const float* m = q.placement.m;
    const float red = q.colour[0], green = q.colour[1], blue = q.colour[2], alpha = q.colour[3];
    if (!q.geometry) {
      // The unit square lies in z 0: only x and y are placed. Written field by field: a
      // glyph run places thousands of these.
      const float m0 = m[0], m1 = m[1], m3 = m[3], m4 = m[4], m5 = m[5], m7 = m[7];
      for (const float* corner : kUnitQuad) {
        out->position[0] = m0 * corner[0] + m1 * corner[1] + m3;
        out->position[1] = m4 * corner[0] + m5 * corner[1] + m7;
        out->position[2] = 0;
        out->uv[0] = corner[3], out->uv[1] = corner[4];
        out->colour[0] = red, out->colour[1] = green, out->colour[2] = blue, out->colour[3] = alpha;
        ++out;
      }
      continue;
    }
    for (int k = 0; k < 4 * q.quadCount; ++k) {
      const float* g = q.geometry + 5 * k;
      Place(q.placement, g[0], g[1], g[2], out->position);
      out->uv[0] = g[3], out->uv[1] = g[4];
      out->colour[0] = red, out->colour[1] = green, out->colour[2] = blue, out->colour[3] = alpha;
      ++out;
    }
  }
}

uint32_t CRender::Select2DTechnique(const Quad2D& record) {
  const int index = TechniqueIndexOf(record.mode);
  if (index < 0) return 0;
  DeviceTexture* texture = nullptr;
  if (record.image) {
    Oz3::MutexLock lock(record.image->mutex);
    texture = record.image->texture;
  }
  const uint32_t parameter = UsesSelfIllum(record.mode) ? parameters_.selfillum : parameters_.diffuse;
  if (parameter) device_->SetTexture(parameter, texture);
  return parameters_.techniques2D[index];
}

void CRender::DrawQuad2DSingle(const Quad2D& record) {
  const float* vertices = record.geometry ? record.geometry : &kUnitQuad[0][0];
  const int quads = record.geometry ? record.quadCount : 1;
  SetParameter(parameters_.color, record.colour, 4);
  const uint32_t technique = Select2DTechnique(record);
  if (!technique || quads <= 0) return;
  constexpr uint32_t kStride = 5 * sizeof(float);
  VertexElement streams[2] = {
      Stream2D(vertices, 12, kStride, 2, VertexElement::kTexCoord),
      Stream2D(vertices, 0, kStride, 3, VertexElement::kPosition)};
  DrawQuads2D(technique, streams, 2, quads);
}

void CRender::DrawQuad2DBatch(Image* image, const BatchVertex2D* vertices, int quads, int mode) {
  SetParameter(parameters_.color, kWhite, 4);
  Quad2D record;
  record.image = image;
  record.mode = mode;
  const uint32_t technique = Select2DTechnique(record);
  if (!technique || quads <= 0) return;
  constexpr uint32_t kStride = sizeof(BatchVertex2D);
  VertexElement streams[3] = {
      Stream2D(vertices, 12, kStride, 2, VertexElement::kTexCoord),
      Stream2D(vertices, 20, kStride, 4, VertexElement::kColour),
      Stream2D(vertices, 0, kStride, 3, VertexElement::kPosition)};
  DrawQuads2D(technique, streams, 3, quads);
}

void CRender::DrawQuads2D(uint32_t technique, VertexElement* streams, int streamCount, int quads) {
  const size_t most = static_cast<size_t>(std::min(quads, kMaxQuadsPerDraw2D));
  for (size_t q = quadIndices16_.size() / 6; q < most; ++q) {
    const uint16_t base = static_cast<uint16_t>(4 * q);
    for (uint16_t i : {0, 1, 2, 2, 3, 0}) quadIndices16_.push_back(static_cast<uint16_t>(base + i));
  }
  for (uint32_t pass = device_->GetPass(technique); pass; pass = device_->NextPass(pass)) {
    device_->BeginPass(pass);
    // Each draw starts its vertices at its first quad, so that its indices fit 16 bits.
    for (int first = 0; first < quads; first += kMaxQuadsPerDraw2D) {
      const int count = std::min(quads - first, kMaxQuadsPerDraw2D);
      VertexElement chunk[3];
      for (int s = 0; s < streamCount; ++s) {
        chunk[s] = streams[s];
        chunk[s].offset += static_cast<uintptr_t>(first) * 4 * streams[s].stride;
      }
      device_->DrawFromMemory(1, quadIndices16_.data(), 16, 0, count * 6, chunk, streamCount, 0,
                              0);
    }
    device_->EndPass(pass);
  }
}
