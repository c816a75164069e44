// Shared by the scene tests: writing a scene into a fresh folder and loading it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/model.h"
#include "tests/support/temp_dir.h"
#include "tools/scene_writer.h"

namespace oztest {

// Writes the scene (with its library and side file when it has them) as dir/name and
// loads it; the model's progress line is swallowed.
inline bool LoadScene(const tools::SceneFiles& scene, CRender::Object& model, const TempDir& dir,
                      const std::string& name = "scene.3dn") {
  const std::string path = dir.file(name);
  if (!tools::WriteScene(path, scene)) return false;
  testing::internal::CaptureStdout();
  bool ok = model.Load(path, nullptr);
  testing::internal::GetCapturedStdout();
  return ok;
}

inline bool Near(const float* a, const float* b, int n, float eps = 1e-4f) {
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(a[i] - b[i]) <= eps * (1 + std::fabs(b[i])))) return false;
  return true;
}

}  // namespace oztest
