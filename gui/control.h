// Controls: every layer group of a screen becomes one Super_Control, whose implementation
// (a Sub_Controll) is made by the prototype registered for a tag word of the group; a group
// that names no registered word becomes a plain image group (Sub_Layer).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui/layers_file.h"
#include "gui/markup_tag.h"

class GuiManager;
class GuiScreen;

namespace Oz3 {
class Bitmap;
}

struct ControlRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class Super_Control {
 public:
  // The base behaviour of every operation is the one of a control that does nothing.
  class Sub_Controll {
   public:
    virtual ~Sub_Controll() = default;
    // A new object of the same class, default-constructed.
    virtual Sub_Controll* Create() { return nullptr; }
    virtual void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag);
    virtual void Draw() {}
    virtual void Update() {}
    virtual void LoadResources() {}
    virtual void UnloadResources() {}
    virtual void SetLink(const std::string& link);
    virtual void SetPressed(bool pressed);
    virtual float GetValue() { return 0.0f; }
    virtual void SetValue(float value);
    virtual void SetStep(float step);
    virtual bool IsClicked() { return false; }
    virtual bool WasToggled() { return false; }
    virtual bool IsPressed() { return false; }
    virtual bool IsMouseOver() { return false; }
    virtual bool Reserved() { return false; }
    virtual std::vector<std::pair<std::string, std::string>> GetSelectedItems(
        const std::string& collection);
    virtual std::string GetSelectedItemName(const std::string& collection);
    virtual void SetActiveCollection(std::string name);
    virtual void AddItem(std::string collection, const std::string& itemName,
                         const std::string& imageFile, const std::wstring& text, int position);
    virtual void AddItem(std::string collection, const std::string& itemName,
                         const std::string& imageFile, const std::string& text, int position);
    virtual void SelectItem(const std::string& collection, const std::string& itemName,
                            int flag);
    virtual void ScrollTo(const std::string& collection, int column, int row, bool animate);
    virtual void RemoveItem(std::string collection, const std::string& itemName);
    virtual void ClearItems(const std::string& collection);
    virtual bool IsScrolling() { return true; }
    virtual void SetEnabled(bool enabled);
    virtual void SetText(std::wstring text);
    virtual std::wstring GetText() { return std::wstring(); }
    virtual void SetImage(Oz3::Bitmap* bitmap);
    virtual void SetImageFile(const std::string& file);
    virtual ControlRect GetRect() { return ControlRect(); }
    // Forgets a press without a click: the release a hidden control or a retiring popup
    // sees must not count as one.
    virtual void CancelPress() {}

    GuiManager* manager = nullptr;
    GuiScreen* screen = nullptr;
    Super_Control* control = nullptr;

   protected:
    Sub_Controll() = default;
  };

  // Tag word -> prototype, in byte-wise key order; prototypes are not owned.
  using Registry = std::map<std::string, Sub_Controll*>;

  Super_Control() = default;
  virtual ~Super_Control();
  Super_Control(const Super_Control&) = delete;
  Super_Control& operator=(const Super_Control&) = delete;

  // Chooses and initialises the implementation from the group's records (file order): the
  // last registry key, in key order, that the first record's group tag holds wins.
  void CreateFromLayers(const std::vector<LayerRecord>& records);
  void CreateFromLayers(const std::vector<LayerRecord>& records, const Registry& registry);
  // One step: the implementation's update, then the script entry points (never set here).
  void Update();

  GuiScreen* screen = nullptr;
  GuiManager* manager = nullptr;
  int scriptEntries[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool resourcesLoaded = false;
  std::string name;
  std::string typeName;  // the registry key; empty for a plain image group
  int hidden = 0;        // 1 "hide" or a tab switch, 2 hidden by the manager
  int disabled = 0;
  int snapX = 0;  // 0 left, 1 right, 2 centre
  int snapY = 3;  // 3 top, 4 middle, 5 bottom
  int alpha = 255;
  int offsetX = 0;
  int offsetY = 0;
  int rotation = 0;
  float scaleX = 4096.0f;
  float scaleY = 4096.0f;
  Sub_Controll* implementation = nullptr;  // owned
  Sub_Controll* prototype = nullptr;       // not owned
};

// The process-wide registry, made on first use so that prototypes built before the program
// entry find it.
Super_Control::Registry& ControlRegistry();
// Binds each word not yet bound to the prototype; later instances never replace it.
void RegisterControlPrototype(Super_Control::Registry& registry, const char* word,
                              Super_Control::Sub_Controll* prototype);
void RegisterControlPrototype(const char* word, Super_Control::Sub_Controll* prototype);
