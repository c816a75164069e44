/*
 * Turns a layer group into a working control and runs it step by step. Prototypes are bound to tag
 * words in a registry; CreateFromLayers picks one by the group's tag, lets it create the
 * implementation, copies the common tag settings and then initialises it. Update lets the
 * implementation move first and then runs the scripts its new state calls for. The empty bodies
 * let an implementation override just the operations it supports.
 */
#include "gui/control.h"

#include "gui/gui_manager.h"
#include "gui/sub_layer.h"

void Super_Control::Sub_Controll::Init(const std::vector<LayerRecord>&, const MarkupTag&) {}
void Super_Control::Sub_Controll::SetLink(const std::string&) {}
void Super_Control::Sub_Controll::SetPressed(bool) {}
void Super_Control::Sub_Controll::SetValue(float) {}
void Super_Control::Sub_Controll::SetStep(float) {}
std::vector<std::pair<std::string, std::string>> Super_Control::Sub_Controll::GetSelectedItems(
    const std::string&) {
  return {};
}
std::string Super_Control::Sub_Controll::GetSelectedItemName(const std::string&) { return {}; }
void Super_Control::Sub_Controll::SetActiveCollection(std::string) {}
void Super_Control::Sub_Controll::AddItem(std::string, const std::string&, const std::string&,
                                          const std::wstring&, int) {}
void Super_Control::Sub_Controll::AddItem(std::string, const std::string&, const std::string&,
                                          const std::string&, int) {}
void Super_Control::Sub_Controll::SelectItem(const std::string&, const std::string&, int) {}
void Super_Control::Sub_Controll::ScrollTo(const std::string&, int, int, bool) {}
void Super_Control::Sub_Controll::RemoveItem(std::string, const std::string&) {}
void Super_Control::Sub_Controll::ClearItems(const std::string&) {}
void Super_Control::Sub_Controll::SetEnabled(bool) {}
void Super_Control::Sub_Controll::SetText(std::wstring) {}
void Super_Control::Sub_Controll::SetImage(Oz3::Bitmap*) {}
void Super_Control::Sub_Controll::SetImageFile(const std::string&) {}

Super_Control::Registry& ControlRegistry() {
  static Super_Control::Registry registry;
  return registry;
}

void RegisterControlPrototype(Super_Control::Registry& registry, const char* word,
                              Super_Control::Sub_Controll* prototype) {
  registry.emplace(word, prototype);
}

void RegisterControlPrototype(const char* word, Super_Control::Sub_Controll* prototype) {
  RegisterControlPrototype(ControlRegistry(), word, prototype);
}

Super_Control::~Super_Control() { delete implementation; }

void Super_Control::CreateFromLayers(const std::vector<LayerRecord>& records) {
  CreateFromLayers(records, ControlRegistry());
}

void Super_Control::CreateFromLayers(const std::vector<LayerRecord>& records,
                                     const Registry& registry) {
  MarkupTag tag;
  if (!records.empty()) tag.Parse(records.front().groupPath.c_str());

  const Registry::value_type* chosen = nullptr;
  // The loop has no early exit, so a later key overwrites an earlier match: a tag holding both
  // "button" and "slider" would take "slider" if both are registered.
  for (const auto& entry : registry)
    if (tag.Has(entry.first.c_str(), nullptr)) chosen = &entry;

  delete implementation;
  implementation = nullptr;
  if (chosen && chosen->second) implementation = chosen->second->Create();
  if (implementation) {
    prototype = chosen->second;
    typeName = chosen->first;
  } else {
    // No word of the registry, or a prototype that makes nothing: a plain image group.
    implementation = new Sub_Layer;
    prototype = nullptr;
    typeName.clear();
  }

  name = tag.Get("name", 0);
  // These tests are independent, so the last match wins: "left" together with "right" gives 1. A
  // missing attribute leaves the field as it was.
  if (tag.Has("snap", "left")) snapX = 0;
  if (tag.Has("snap", "center")) snapX = 2;
  if (tag.Has("snap", "right")) snapX = 1;
  if (tag.Has("hide", nullptr)) hidden = 1;
  if (tag.Has("snap", "top")) snapY = 3;
  if (tag.Has("snap", "middle")) snapY = 4;
  if (tag.Has("snap", "bottom")) snapY = 5;

  // The back pointers must be set before Init, because Init may already reach its control, screen
  // or manager through them.
  implementation->control = this;
  implementation->screen = screen;
  implementation->manager = manager;
  implementation->Init(records, tag);
}

void Super_Control::Update() {
  if (!implementation) return;
  implementation->Update();
  enum { kOnPressed, kOnClicked, kAlways, kOnPointerOver };
  // Slot 0 holds the pointer-over script or, failing that, the one for every step, so those two
  // exclude each other. Slot 1 holds the pressed script and can run in the same step. Entries of 0
  // or below never run.
  int entries[2] = {-1, -1};
  if (scriptEntries[kOnPointerOver] > 0 && implementation->IsMouseOver())
    entries[0] = scriptEntries[kOnPointerOver];
  else if (scriptEntries[kAlways] > 0)
    entries[0] = scriptEntries[kAlways];
  if (scriptEntries[kOnPressed] > 0 && implementation->IsPressed()) entries[1] = scriptEntries[kOnPressed];
  if (manager) {
    for (int entry : entries)
      if (entry > 0) manager->RunScript(entry);
    // Asked only after the other scripts have run, so it sees any change they made to the press
    // state.
    if (scriptEntries[kOnClicked] > 0 && implementation->IsClicked())
      manager->RunScript(scriptEntries[kOnClicked]);
  }
}
