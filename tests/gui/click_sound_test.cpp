// The text table's start-up on a sound device (an OpenAL loopback): the click sound comes
// from "Data/sounds/options_click.ogg" and decodes; the cache's sounds are playable ones.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/sound/sound.h"
#include "gui/gui_resource_cache.h"
#include "gui/text_table.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"
#include "tools/language_folder_writer.h"
#include "tools/ogg_writer.h"

namespace {

// Loads real Ogg Vorbis bytes through the sound code and reads back what it decoded. Tick encodes
// a tenth of a second of mono sine, 2205 samples at 22050; each test writes that into a temporary
// folder, loads it by way of the text table or the GUI cache, and checks readiness and rate.
std::vector<uint8_t> Tick(int rate) {
  std::vector<float> samples(static_cast<size_t>(rate / 10));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.2f);
  return tools::EncodeOggVorbis({samples}, rate, 0.3f, 1);
}

class ClickSoundTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on without the
  // loopback.
  void SetUp() override { ASSERT_TRUE(oztest::Loopback::Start()); }
  oztest::VoiceTableScope scope_;
  oztest::TempDir dir;
};

TEST_F(ClickSoundTest, InitTextTableLoadsTheOptionsClick) {
  // InitTextTable opens its files by relative path, so the writes and the load below must share
  // this folder.
  oztest::ScopedWorkingDir cwd(dir.path());
  languageFolder = "Data/localization/it";
  ASSERT_TRUE(tools::WriteLanguageFolder(languageFolder, tools::DemoLanguageTexts("it")));
  ASSERT_TRUE(tools::WriteFile("Data/sounds/options_click.ogg", Tick(22050)));
  InitTextTable();
  ASSERT_NE(optionsClickSound, nullptr);
  EXPECT_TRUE(optionsClickSound->IsReady());
  EXPECT_EQ(optionsClickSound->GetRate(), 22050);
  EXPECT_EQ(optionsClickSound->GetChannels(), 1);
  EXPECT_EQ(TextTable.size(), 4u);
  // The sound, table and folder name are globals that outlive the test, so they are reset by hand.
  optionsClickSound->Unload();
  delete optionsClickSound;
  optionsClickSound = nullptr;
  TextTable.clear();
  languageFolder.clear();
}

TEST_F(ClickSoundTest, TheCacheHandsOutLoadedSounds) {
  ASSERT_TRUE(tools::WriteFile(dir.file("press.ogg"), Tick(11025)));
  GuiResourceCache cache;
  Oz3::Sound* press = cache.AcquireSound(dir.file("press.ogg"));
  ASSERT_NE(press, nullptr);
  EXPECT_TRUE(press->IsReady());
  EXPECT_EQ(press->GetRate(), 11025);
  cache.ReleaseSound(dir.file("press.ogg"));
  cache.Purge();
  EXPECT_TRUE(cache.Sounds().empty());
}

}  // namespace
