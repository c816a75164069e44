// A save store working in a fresh folder, and a stand-in for the status screens that
// records what the store asks of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/backup_save.h"
#include "shell/save_data.h"
#include "tests/support/temp_dir.h"

namespace shell_test {

class RecordingStatus final : public SaveStatusSink {
 public:
  std::vector<std::string> calls;
  // The current screen, one entry per question; the last one repeats.
  std::vector<std::string> screens = {"Data/data_menu/logo2"};
  int64_t clockStep = 20;

  std::string currentScreenPath() override {
    const std::string path = screens[asked_ < screens.size() ? asked_ : screens.size() - 1];
    ++asked_;
    return path;
  }
  void showStatus(SaveStatusKind kind, const std::string& textKey,
                  const std::string& fileName) override {
    calls.push_back("show " + Name(kind) + " " + textKey + (fileName.empty() ? "" : " " + fileName));
  }
  void hideStatus(SaveStatusKind kind) override { calls.push_back("hide " + Name(kind)); }
  // "leave" waits until the screen is shown, "ask" only asks for it.
  void leaveStatus(const std::string& screen, bool untilShown) override {
    calls.push_back((untilShown ? "leave " : "ask ") + screen);
  }
  int64_t milliseconds() override { return now_ += clockStep; }
  void endProgram() override { calls.push_back("end"); }
  void sleep(uint32_t ms) override {
    calls.push_back("sleep " + std::to_string(ms));
    now_ += ms;
  }

 private:
  static std::string Name(SaveStatusKind kind) {
    switch (kind) {
      case SaveStatusKind::kCorruptedData: return "corrupted";
      case SaveStatusKind::kCreatingSave: return "creating";
      case SaveStatusKind::kSaveFailed: return "failed";
      case SaveStatusKind::kSaveNotCreated: return "notcreated";
      case SaveStatusKind::kSaveUnusable: return "unusable";
      case SaveStatusKind::kDataSetAside: return "setaside";
      case SaveStatusKind::kSaveUnreachable: return "unreachable";
      case SaveStatusKind::kNoLock: return "nolock";
      case SaveStatusKind::kNoAccess: break;
    }
    return "noaccess";
  }
  size_t asked_ = 0;
  int64_t now_ = 0;
};

// A fresh working folder with an initialised store. kInMemory puts the folder on a memory
// file system where there is one, for tests that write thousands of images.
class SaveFolder {
 public:
  enum Place { kTemp, kInMemory };
  explicit SaveFolder(Place place = kTemp) : dir_(MakeDir(place)), cwd_(dir_) {
    testing::internal::CaptureStdout();
    store.init();
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
  }
  ~SaveFolder() {
    Oz3::SetBackupSaveSize(1);
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  SaveData store;

 private:
  static std::filesystem::path MakeDir(Place place) {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::error_code ec;
    if (place == kInMemory && std::filesystem::is_directory("/dev/shm", ec)) base = "/dev/shm";
    std::string pattern = (base / "oztest-save-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }
  std::filesystem::path previous_ = std::filesystem::current_path();
  std::filesystem::path dir_;
  oztest::ScopedWorkingDir cwd_;
};

}  // namespace shell_test
