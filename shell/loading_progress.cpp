#include "shell/loading_progress.h"

#include <utility>

#include "engine/render/render.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"

namespace {

// Asked for by name to fade the loading screen out: no screen has this folder.
constexpr const char* kNoScreen = "unknown";

}  // namespace

void LoadingProgress::presentThroughFacade(GuiManager& gui) {
  // Drawing also ends the manager's zero-time frames after a switch: without it no fade
  // would ever move on.
  if (!Oz3::gRender) {
    gui.Draw();
    return;
  }
  Oz3::gRender->BeginScreenFrame();
  gui.Draw();
  Oz3::gRender->FinishFrame(true, true, 1, false);
}

LoadingProgress::LoadingProgress(std::string screenFolder, std::string progressPath,
                                 std::string settingsFolder)
    : screenFolder_(std::move(screenFolder)),
      progressPath_(std::move(progressPath)),
      settingsFolder_(std::move(settingsFolder)),
      presenter_(presentThroughFacade) {}

LoadingProgress::~LoadingProgress() = default;

void LoadingProgress::begin() {
  gui_.reset();
  gui_ = std::make_unique<GuiManager>();
  if (!settingsFolder_.empty()) gui_->LoadGlobalSettings(settingsFolder_);
  gui_->LoadScreens(screenFolder_, true);
  gui_->SetControlValue(progressPath_, 0.0f);
}

void LoadingProgress::frame() {
  gui_->Update(0.0f, 0.0f, 0);
  if (presenter_) presenter_(*gui_);
  ++frames_;
}

bool LoadingProgress::fadeInStep() {
  if (!gui_) return false;
  frame();
  // Without a screen nothing ever fades in: the caller's loop must still end.
  return gui_->CurrentScreen() && gui_->GetCurrentScreenState() != GuiScreen::kShown;
}

void LoadingProgress::setPercent(int percent) {
  if (!gui_) return;
  gui_->SetControlValue(progressPath_, static_cast<float>(percent) / 100.0f);
  frame();
}

void LoadingProgress::advance(int percent) {
  if (!gui_) return;
  gui_->SetControlValue(progressPath_,
                        gui_->GetControlValue(progressPath_) + static_cast<float>(percent) / 100.0f);
  frame();
}

bool LoadingProgress::finishStep() {
  if (!gui_) return false;
  if (gui_->GetCurrentScreenState() == GuiScreen::kShown) gui_->GoToScreen(kNoScreen, false);
  frame();
  return gui_->CurrentScreen() && gui_->GetCurrentScreenState() != GuiScreen::kFadedOut;
}
