// Keys of the scene records as the shared key table gives them, for fixtures written field
// by field: only the format tests (scene_format_test.cpp) spell keys out.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/scene/scene_record_keys.h"

namespace oztest {

namespace scene_keys_detail {

// The first key the table visits with the member at target.
struct KeyFinder {
  const void* target = nullptr;
  std::string key, prefix;

  void Match(const std::string& k, const void* p, const std::string& partPrefix = "") {
    if (p != target || !key.empty()) return;
    key = k;
    prefix = partPrefix;
  }
  void Text(const std::string& k, std::string& v) { Match(k, &v); }
  template <class T>
  void Raw(const std::string& k, T& v) { Match(k, &v); }
  template <class T>
  void Array(const std::string& k, std::vector<T>& v) { Match(k, &v); }
  template <class P>
  void Parts(const std::string& countKey, const std::string& partPrefix, P& parts) {
    Match(countKey, &parts, partPrefix);
  }
  void TextList(const std::string& name, std::vector<std::string>& items) { Match(name, &items); }
};

template <class R>
KeyFinder Find(const std::function<const void*(R&)>& member) {
  R record{};
  KeyFinder finder;
  finder.target = member(record);
  VisitRecord(finder, record);
  EXPECT_FALSE(finder.key.empty()) << "a member the key table does not visit";
  return finder;
}

}  // namespace scene_keys_detail

// The key of a record's member: KeyOf(&SceneNode::parent) is the node's parent key.
template <class R, class T>
std::string KeyOf(T R::*member) {
  return scene_keys_detail::Find<R>([&](R& r) -> const void* { return &(r.*member); }).key;
}

// The count key of a triangle buffer's parts and the key of its part i.
inline std::string PartCountKey() { return KeyOf(&SceneTriangleBuffer::parts); }
inline std::string PartKey(int i) {
  return scene_keys_detail::Find<SceneTriangleBuffer>(
             [](SceneTriangleBuffer& b) -> const void* { return &b.parts; })
             .prefix +
         std::to_string(i);
}

// The name of a helper's text list; the reader keeps its length under name + ".size()".
inline std::string HelperListKey(int list) {
  return scene_keys_detail::Find<SceneHelper>(
             [list](SceneHelper& h) -> const void* { return &h.textLists[list]; })
      .key;
}

// The key of a vertex buffer's bone channel c.
inline std::string BoneChannelKey(int c) {
  return scene_keys_detail::Find<SceneVertexBuffer>(
             [c](SceneVertexBuffer& b) -> const void* { return &b.bone[c]; })
      .key;
}

// The root's key of a record kind: KindKey(&SceneModel::meshes).
template <class T>
std::string KindKey(std::vector<T> SceneModel::*kind) {
  SceneModel model;
  const void* target = &(model.*kind);
  std::string key;
  VisitRecordKinds(
      [&](const std::string& k, auto& records) {
        if (static_cast<const void*>(&records) == target && key.empty()) key = k;
      },
      model);
  EXPECT_FALSE(key.empty()) << "a kind the key table does not visit";
  return key;
}

}  // namespace oztest
