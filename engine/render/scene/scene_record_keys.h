// The keys of every scene record kind, listed once: the record reader and the scene writer
// in tools/ both walk these lists with a visitor of their own, so the two cannot drift
// apart. A visitor provides:
//   Text(key, std::string&), Raw(key, T&) for fixed-size values, Array(key, std::vector<T>&)
//   for packed arrays and raw bytes, Parts(countKey, partPrefix, parts) for the triangle
//   lists ("triangle0", ...), and TextList(listName, items) for a helper's text lists
//   ("<list>.size()" and "<list> 0", ...).
#pragma once

#include <concepts>
#include <string>
#include <type_traits>

#include "engine/render/scene/scene_records.h"

// Pairs the string keys of a scene file with the members that hold their values, and hands each
// pair to a visitor. The overload is chosen by the exact record type, const ignored, so a visitor
// may fill a record or walk a const one. Reader fetches values through these lists, KeyTable's
// builder walks a list once to note each key with its member's offset, and Emptier resets a reused
// record. VisitRecordKinds sits above them, passing each root key with the model's vector of that
// kind, in an order the reader depends on.
template <class R, class T>
concept SceneRecordOf = std::same_as<std::remove_const_t<R>, T>;

// 53 keys: 3, then 16 channels of 3, then 2. KeyTable walks a node's fields in one pass only for
// kinds of up to 64 keys, so four more channels would send this kind to key-by-key lookup. A
// member without a key here is not reset by Emptier either, which is why EmptyRecord clears the
// generated arrays itself.
template <class V, SceneRecordOf<SceneVertexBuffer> R>
void VisitRecord(V& v, R& r) {
  v.Array("xyz", r.xyz);
  v.Array("normal", r.normal);
  v.Array("color", r.color);
  // Spelled out: the reader looks these up for every vertex buffer.
  static const char* const kUvw[16] = {"uvw0", "uvw1", "uvw2", "uvw3", "uvw4", "uvw5", "uvw6", "uvw7",
                                       "uvw8", "uvw9", "uvw10", "uvw11", "uvw12", "uvw13", "uvw14", "uvw15"};
  static const char* const kWeight[16] = {"weight0", "weight1", "weight2", "weight3", "weight4", "weight5",
                                          "weight6", "weight7", "weight8", "weight9", "weight10", "weight11",
                                          "weight12", "weight13", "weight14", "weight15"};
  static const char* const kBone[16] = {"bone0", "bone1", "bone2", "bone3", "bone4", "bone5", "bone6", "bone7",
                                        "bone8", "bone9", "bone10", "bone11", "bone12", "bone13", "bone14", "bone15"};
  for (int i = 0; i < 16; ++i) {
    v.Array(kUvw[i], r.uvw[i]);
    v.Array(kWeight[i], r.weight[i]);
    v.Array(kBone[i], r.bone[i]);
  }
  v.Array("illumination", r.illumination);
  v.Array("alpha", r.alpha);
}

template <class V, SceneRecordOf<SceneTriangleBuffer> R>
void VisitRecord(V& v, R& r) {
  v.Raw("color", r.color);
  v.Raw("vertexbuffer", r.vertexbuffer);
  // The count key wins when present. Without it the reader counts up to the first gap: triangle0,
  // triangle1 and triangle3 give two parts. Parts also marks the kind's KeyTable unusable, so
  // these records are read key by key.
  v.Parts("triangle_ile", "triangle", r.parts);
  v.Array("material", r.material);
}

template <class V, SceneRecordOf<SceneMesh> R>
void VisitRecord(V& v, R& r) {
  v.Text("name", r.name);
  v.Raw("node", r.node);
  v.Raw("is_skined", r.is_skined);
  v.Raw("is_moving", r.is_moving);
  v.Array("visibility", r.visibility);
  // ReadMeshToLoad finds this entry by its name and holds the field back until the others are
  // read, because is_skined may come later in the file and decides whether the frames are
  // multiplied by F. Under another key the lookup gives -1, and the mesh is read plainly and then
  // cleaned.
  v.Array("matrix", r.matrix);
  // Changed together with the track: when the frames take F on the right, this takes G on the
  // left.
  v.Raw("inv0_matrix", r.inv0_matrix);
  v.Raw("trianglebuffer", r.trianglebuffer);
}

template <class V, SceneRecordOf<SceneBone> R>
void VisitRecord(V& v, R& r) {
  v.Text("name", r.name);
  v.Raw("node", r.node);
  v.Array("matrix", r.matrix);
  v.Raw("inv0_matrix", r.inv0_matrix);
  v.Array("dimension", r.dimension);
  v.Array("center", r.center);
  v.Array("anchor", r.anchor);
  v.Array("rotation", r.rotation);
  v.Raw("width", r.width);
  v.Raw("height", r.height);
  v.Raw("taper", r.taper);
}

template <class V, SceneRecordOf<SceneNode> R>
void VisitRecord(V& v, R& r) {
  v.Text("name", r.name);
  v.Text("type", r.type);
  v.Text("xref_file_name", r.xref_file_name);
  v.Text("user_text", r.user_text);
  v.Raw("parent", r.parent);
  v.Array("subnode", r.subnode);
  v.Raw("layer_number", r.layer_number);
  v.Raw("is_xref", r.is_xref);
  v.Raw("is_hide", r.is_hide);
  v.Raw("is_frozen", r.is_frozen);
  v.Raw("is_renderable", r.is_renderable);
  v.Raw("is_group", r.is_group);
  // For mesh, bone, camera and light, a reference links only when it is above 0 and below the
  // record count: with 5 meshes, 1 to 4 link, while 0, 5 and negative values do not.
  v.Raw("mesh", r.mesh);
  v.Raw("bone", r.bone);
  v.Raw("camera", r.camera);
  v.Raw("light", r.light);
  v.Raw("helper", r.helper);
  v.Raw("wire_color", r.wire_color);
  v.Array("image_multiplier", r.image_multiplier);
  // When loading, a node with such a link keeps this array empty, though its bytes are still
  // charged to the copy budget.
  v.Array("matrix", r.matrix);
  v.Raw("inv0_matrix", r.inv0_matrix);
}

template <class V, SceneRecordOf<SceneMaterial> R>
void VisitRecord(V& v, R& r) {
  v.Text("name", r.name);
  v.Raw("texture_map", r.texture_map);
  v.Raw("shader_file", r.shader_file);
  v.Array("maxmat", r.maxmat);
}

template <class V, SceneRecordOf<SceneTextureMap> R>
void VisitRecord(V& v, R& r) {
  v.Raw("amt", r.amt);
  v.Array("uoff", r.uoff);
  v.Array("voff", r.voff);
  v.Array("uscl", r.uscl);
  v.Array("vscl", r.vscl);
  v.Array("blur", r.blur);
  v.Array("bluroff", r.bluroff);
  v.Raw("chanel", r.chanel);
  v.Raw("umirror", r.umirror);
  v.Raw("utille", r.utille);
  v.Raw("vmirror", r.vmirror);
  v.Raw("vtille", r.vtille);
  v.Text("name", r.name);
  v.Raw("file", r.file);
  v.Raw("autogencube", r.autogencube);
}

template <class V, SceneRecordOf<SceneFileEntry> R>
void VisitRecord(V& v, R& r) {
  v.Text("file_name", r.file_name);
  v.Array("data", r.data);
  // Gives data6[0] to data6[5]. Each key is a temporary string that dies after the call, so a
  // visitor that keeps keys must copy them, as KeyTable's builder does.
  for (int i = 0; i < 6; ++i) v.Array("data6[" + std::to_string(i) + "]", r.data6[i]);
  v.Raw("only_link", r.only_link);
}

template <class V, SceneRecordOf<SceneCamera> R>
void VisitRecord(V& v, R& r) {
  v.Raw("node", r.node);
  v.Array("matrix", r.matrix);
  v.Array("fov_deg", r.fov_deg);
  v.Array("near_clip", r.near_clip);
  v.Array("far_clip", r.far_clip);
}

template <class V, SceneRecordOf<SceneLight> R>
void VisitRecord(V& v, R& r) {
  v.Raw("node", r.node);
  v.Raw("is_omni", r.is_omni);
  v.Raw("is_direct", r.is_direct);
  v.Raw("is_spot", r.is_spot);
  v.Raw("type", r.type);
  v.Raw("texture", r.texture);
  v.Raw("shadows", r.shadows);
  v.Raw("on", r.on);
  v.Raw("decay_start_stop", r.decay_start_stop);
  v.Raw("decay_inv", r.decay_inv);
  v.Raw("decay_inv_sqrt", r.decay_inv_sqrt);
  v.Raw("aspect", r.aspect);
  // Keys are compared byte by byte, so the mixed case here is part of the key.
  v.Raw("AtmosColAmt", r.AtmosColAmt);
  v.Raw("AtmosOpacity", r.AtmosOpacity);
  v.Raw("Contrast", r.Contrast);
  v.Raw("DiffuseSoft", r.DiffuseSoft);
  v.Raw("spot_circle", r.spot_circle);
  v.Raw("spot_rectangle", r.spot_rectangle);
  v.Raw("affect_difuse", r.affect_difuse);
  v.Raw("affect_specular", r.affect_specular);
  v.Raw("affect_ambient", r.affect_ambient);
  v.Raw("LightAffectsShadow", r.LightAffectsShadow);
  v.Raw("AtmosShadows", r.AtmosShadows);
  v.Raw("ShadowType", r.ShadowType);
  v.Raw("Overshoot", r.Overshoot);
  v.Raw("ConeDisplay", r.ConeDisplay);
  v.Array("angle_small", r.angle_small);
  v.Array("angle_big", r.angle_big);
  v.Array("near_atten_start", r.near_atten_start);
  v.Array("near_atten_end", r.near_atten_end);
  v.Array("far_atten_start", r.far_atten_start);
  v.Array("far_atten_end", r.far_atten_end);
  v.Array("decay_start", r.decay_start);
  v.Array("excluded", r.excluded);
  v.Array("color", r.color);
  v.Array("color_shadow", r.color_shadow);
  v.Array("multiply", r.multiply);
  v.Array("matrix", r.matrix);
}

template <class V, SceneRecordOf<SceneHelper> R>
void VisitRecord(V& v, R& r) {
  v.Text("type", r.type);
  v.Array("p_node", r.p_node);
  v.Array("p_int", r.p_int);
  v.Array("p_float", r.p_float);
  v.Array("p_float3", r.p_float3);
  v.Array("p_float4", r.p_float4);
  v.Array("p_float3x3", r.p_float3x3);
  // Unlike the triangle parts, a missing count means an empty list, even if numbered items exist.
  // These lists also keep helpers out of the one-pass walk.
  for (int list = 0; list < 8; ++list) v.TextList(SceneHelper::kTextLists[list], r.textLists[list]);
}

// Every record kind with its root key, in the order the reader reads them.
template <class F, class M>
void VisitRecordKinds(F&& f, M& model) {
  // The callback must be generic, since each vector has its own element type. The reader draws on
  // one copy budget across all kinds, and once a kind fails, the later ones are not read.
  f("file", model.files);
  f("texture_map", model.textureMaps);
  f("material", model.materials);
  f("vertexbuffer", model.vertexBuffers);
  f("trianglebuffer", model.triangleBuffers);
  f("mesh", model.meshes);
  f("bone", model.bones);
  // Must come after mesh and bone: node loading checks links against the sizes of those vectors,
  // which would otherwise still be those of the previous model.
  f("node", model.nodes);
  // Cameras and lights are read after the nodes, so node loading counts them from the root lists,
  // looking up "camera" and "light" by name. Renaming either key here means changing it there too.
  f("camera", model.cameras);
  f("light", model.lights);
  f("helper", model.helpers);
}
