// The save store's messages on the menu GUI: the status screen
// "Data/data_menu/menu_saveCommunicate" with its label "text". Showing and leaving it run
// update steps and frames of their own until the switch has finished, because a switch with
// fades takes several steps and the store blocks the main loop meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "shell/main_loop.h"
#include "shell/save_data.h"

class GuiManager;
class IDrawable;

class SaveStatusScreen : public SaveStatusSink {
 public:
  static constexpr const char* kScreen = "Data/data_menu/menu_saveCommunicate";
  static constexpr const char* kLabel = "menu_saveCommunicate/text";
  // Follows the messages that wait for a click: the damaged data and a failed write go on
  // after it, the message that another copy holds the save ends the program.
  static constexpr const char* kGoOnKey = "menu_clickToGoOn";
  static constexpr const char* kCloseKey = "menu_clickToClose";
  // A switch that has not finished after this many ticks (10 s) is given up, so a screen
  // that never shows cannot hold the program.
  static constexpr int64_t kMaxWaitTicks = 600;

  explicit SaveStatusScreen(GuiManager& gui, MainLoopHost& host = MainLoopHost::engine());

  std::string currentScreenPath() override;
  void showStatus(SaveStatusKind kind, const std::string& textKey,
                  const std::string& fileName = {}) override;
  void hideStatus(SaveStatusKind kind) override;
  void leaveStatus(const std::string& screen, bool untilShown) override;
  int64_t milliseconds() override;
  void sleep(uint32_t milliseconds) override;

  // Drawn under the GUI in the frames of the messages while set (the game screen sets the
  // application object around its saves, so the scene stays behind the message).
  void setBackdrop(IDrawable* app) { backdrop_ = app; }

  // True when the screen is current and fully shown, with no switch pending.
  bool isShown(const std::string& screen) const;
  // The message that another copy holds the save has come: this copy ends (endProgram),
  // whatever ends it.
  bool endsProgram() const { return endsProgram_; }

 private:
  // Runs the update steps that are due by the clock, then one frame, until done() holds
  // after a frame. False when the wait was given up.
  bool runUntil(const std::function<bool()>& done, bool bounded = true);
  void step();
  void frame();

  GuiManager& gui_;
  MainLoopHost& host_;
  IDrawable* backdrop_ = nullptr;
  int lastButtons_ = 0;
  bool released_ = false;
  bool endsProgram_ = false;
  std::optional<std::wstring> labelOwnText_;
};
