// The loading screen: a GUI manager of its own showing one screen with a progress bar while
// the menus, maps and world assets load. Each step draws a frame of that screen only; the
// main GUI manager is neither updated nor drawn meanwhile. Whoever starts it keeps it (and
// so its manager) until the process ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/load_progress.h"

class GuiManager;

class LoadingProgress final : public Brixel::LoadProgress {
 public:
  // Draws one frame of the manager's screen after its update (GuiManager::Draw, which also
  // counts down the manager's zero-time frames); by default through the render facade.
  using FramePresenter = std::function<void(GuiManager&)>;

  // settingsFolder may be empty: the manager then keeps its default settings.
  LoadingProgress(std::string screenFolder, std::string progressPath, std::string settingsFolder);
  ~LoadingProgress() override;
  LoadingProgress(const LoadingProgress&) = delete;
  LoadingProgress& operator=(const LoadingProgress&) = delete;

  // A new manager (an earlier one is deleted) with the loading screen; the bar at 0.
  void begin();
  // One frame; true while the screen is not yet fully shown.
  bool fadeInStep();
  // The bar at percent / 100, then one frame.
  void setPercent(int percent);
  // The bar moved on by percent / 100, then one frame.
  void advance(int percent) override;
  // Once the screen is fully shown it is asked to fade out; one frame; true until it has
  // faded out.
  bool finishStep();

  void setFramePresenter(FramePresenter presenter) { presenter_ = std::move(presenter); }
  // The default: begin screen frame, draw, finish the frame with presenting and clearing;
  // without a facade only the draw.
  static void presentThroughFacade(GuiManager& gui);
  GuiManager* gui() const { return gui_.get(); }
  const std::string& progressPath() const { return progressPath_; }
  // Frames drawn since the object was made.
  long frameCount() const { return frames_; }

 private:
  void frame();

  std::unique_ptr<GuiManager> gui_;
  std::string screenFolder_;
  std::string progressPath_;
  std::string settingsFolder_;
  FramePresenter presenter_;
  long frames_ = 0;
};
