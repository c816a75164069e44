#include "engine/render/scene/scene_side_file.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/file.h"

bool SideFileNameMatches(const std::string& pattern, const std::string& name) {
  if (pattern.empty() || pattern.back() != '*') return pattern == name;
  size_t n = pattern.size() - 1;
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(pattern[i])) !=
        std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  }
  return true;
}

namespace {

// A decimal integer attribute; false when absent.
bool IntAttribute(const TiXmlElement& element, const char* name, int& out) {
  const char* text = element.Attribute(name);
  if (!text) return false;
  out = static_cast<int>(std::strtol(text, nullptr, 10));
  return true;
}

void ApplyNode(const TiXmlElement& element, SceneModel& scene) {
  const char* name = element.Attribute("name");
  int layer = 0;
  if (!name || !IntAttribute(element, "layer", layer)) return;
  for (SceneNode& node : scene.nodes)
    if (SideFileNameMatches(name, node.name)) node.layer_number = layer;
}

void ApplyMaterial(const TiXmlElement& element, SceneModel& scene) {
  const char* name = element.Attribute("name");
  int a = 0, b = 0;
  if (!name || !IntAttribute(element, "a", a) || !IntAttribute(element, "b", b)) return;
  if (a < 0 || a > 15 || b < 0 || b > 15) return;
  for (SceneMaterial& material : scene.materials)
    if (SideFileNameMatches(name, material.name))
      std::swap(material.texture_map[a * 16], material.texture_map[b * 16]);
}

void ApplyOptions(const TiXmlElement& element, SceneModel& scene) {
  if (element.FirstChild("no-selfillum")) {
    for (SceneMaterial& material : scene.materials) {
      auto& slots = material.texture_map;
      if (slots[80] != 0) {
        slots[16] = slots[80];
        slots[80] = 0;
      }
    }
  }
  if (element.FirstChild("spread-layers")) {
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
      scene.nodes[i].layer_number = static_cast<int32_t>(i);
      std::printf("%s: set to layer %d\n", scene.nodes[i].name.c_str(), static_cast<int>(i));
    }
  }
}

}  // namespace

int ApplySideFile(const TiXmlElement* root, SceneModel& scene) {
  if (!root) return 0;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string value = e->ValueStr();
    if (value == "node") ApplyNode(*e, scene);
    else if (value == "material") ApplyMaterial(*e, scene);
    else if (value == "options") ApplyOptions(*e, scene);
  }
  return 0;
}

namespace {

// The XML library reads up to a UTF-8 sequence's length past its current byte, past the
// terminating NUL when a name or text ends the input on a lead byte: its buffer gets
// this many NULs after the end.
constexpr size_t kParsePadding = 8;

// Parses the text as the library's file loader does (up to the first NUL, CR LF and lone
// CR as LF), from a padded buffer of our own.
bool ParsePadded(TiXmlDocument& document, const char* text, size_t size) {
  std::string buffer;
  buffer.reserve(size + kParsePadding);
  for (size_t i = 0; i < size && text[i] != '\0'; ++i) {
    if (text[i] == '\r') {
      buffer += '\n';
      if (i + 1 < size && text[i + 1] == '\n') ++i;
    } else {
      buffer += text[i];
    }
  }
  buffer.append(kParsePadding, '\0');
  document.Parse(buffer.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  return !document.Error();
}

}  // namespace

SceneSideFile::SceneSideFile() = default;
SceneSideFile::~SceneSideFile() = default;

bool SceneSideFile::Load(const std::string& path) {
  document_.reset();
  // Never waiting on a FIFO or a device at the name: they are no files.
  std::FILE* file = Oz3::OpenRegularFileStream(path);
  if (!file) {
    if (!Oz3::NotARegularFile(errno)) Oz3::LogMissingFile(path);
    return false;
  }
  // Only a file of a bounded size is read.
  struct stat st;
  std::string text;
  bool ok = ::fstat(::fileno(file), &st) == 0 &&
            static_cast<uint64_t>(st.st_size) <= kMaxSideFileBytes;
  if (ok) {
    char chunk[16384];
    size_t got;
    while (ok && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
      text.append(chunk, got);
      ok = text.size() <= kMaxSideFileBytes;  // it grew since it was measured
    }
    ok = ok && !std::ferror(file);
  }
  std::fclose(file);
  if (!ok) return false;
  auto document = std::make_unique<TiXmlDocument>(path.c_str());
  if (!ParsePadded(*document, text.data(), text.size())) return false;
  document_ = std::move(document);
  return true;
}

bool SceneSideFile::LoadText(const std::string& xml) {
  document_.reset();
  if (xml.size() > kMaxSideFileBytes) return false;
  auto document = std::make_unique<TiXmlDocument>();
  if (!ParsePadded(*document, xml.data(), xml.size())) return false;
  document_ = std::move(document);
  return true;
}

int SceneSideFile::Apply(SceneModel& scene) const {
  return document_ ? ApplySideFile(document_->RootElement(), scene) : 0;
}
