/*
 * Checks how the 20-byte options record is read, mended, saved and turned into start-up calls.
 * Most tests put something at "config.bin" in a temporary working directory, run a ConfigManager
 * or the start-up on it, and compare the bytes left on disk and the calls a recording sink
 * received. Expected bytes come from the record's own serializer, while the defaults are spelled
 * out byte by byte, which pins the layout independently. The later tests put FIFOs, folders,
 * sockets and links at the names used, and check that nothing blocks and that nothing is written
 * where it should not be.
 */
#include "options/config.h"

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/odd_names.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The defaults: 0, 0, 1, 1.0, 1.0.
const Bytes kDefaultFile = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                            0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F};

// Builds file contents through the record's own serialize. The values are passed on unchecked, so
// the tests can also ask for damaged records, such as a resolution of 7 or a NaN volume.
Bytes Record(uint32_t resolution, uint32_t fullscreen, uint32_t profile, float music,
             float effects) {
  BrixelConfig config;
  config.resolution = resolution;
  config.fullscreen = fullscreen;
  config.profileSlot = profile;
  config.musicVolume = music;
  config.effectsVolume = effects;
  Bytes bytes(config.size());
  config.serialize(bytes.data());
  return bytes;
}

// Logs the calls in order as text, so that a whole start-up compares as one list. The volumes are
// kept as numbers beside it; they begin at -1, outside the valid 0 to 1, so a volume that was not
// set shows.
class RecordingSink : public StartupSink {
 public:
  std::vector<std::string> calls;
  float music = -1, effects = -1;
  void SetMusicVolume(float v) override {
    music = v;
    calls.push_back("music");
  }
  void SetSfxVolume(float v) override {
    effects = v;
    calls.push_back("sfx");
  }
  void SetVirtualScreenSize(int w, int h) override {
    calls.push_back("virtual " + std::to_string(w) + "x" + std::to_string(h));
  }
  void SetVideoMode(int w, int h, bool fs) override {
    calls.push_back("video " + std::to_string(w) + "x" + std::to_string(h) + (fs ? " full" : ""));
  }
  void SetDisplayMode(int w, int h) override {
    calls.push_back("display " + std::to_string(w) + "x" + std::to_string(h));
  }
};

// The tests name "config.bin" without a folder, so it is looked up in the working directory. cwd_
// is built from dir_.path(), so dir_ must be declared before it; destruction runs the other way
// round.
class ConfigFileTest : public testing::Test {
 protected:
  oztest::TempDir dir_;
  oztest::ScopedWorkingDir cwd_{dir_.path()};
  ConfigManager manager_;
};

// The last argument says whether this copy may write to the folder; with false the file would not
// be made.
TEST_F(ConfigFileTest, DefaultsAreWrittenWhenThereIsNoFile) {
  RecordingSink sink;
  loadStartupConfig(manager_, sink, true);
  EXPECT_EQ(oztest::ReadBytes("config.bin"), kDefaultFile);
  EXPECT_EQ(manager_.config().profileSlot, 1u);
  EXPECT_FLOAT_EQ(sink.music, 1.0f);
  EXPECT_FLOAT_EQ(sink.effects, 1.0f);
}

TEST_F(ConfigFileTest, RecordSurvivesSaveAndLoad) {
  manager_.config().resolution = 1;
  // The full-screen field is a whole 32-bit number and must come back as 5, not reduced to 1.
  manager_.config().fullscreen = 5;
  manager_.config().profileSlot = 4;
  manager_.config().musicVolume = 0.25f;
  manager_.config().effectsVolume = 0.75f;
  ASSERT_TRUE(manager_.save("config.bin"));
  EXPECT_EQ(oztest::ReadBytes("config.bin"), Record(1, 5, 4, 0.25f, 0.75f));
  EXPECT_FALSE(std::filesystem::exists("config.bin.tmp"));

  // A second manager, so the values can come only from the file and not from memory.
  ConfigManager loaded;
  ASSERT_TRUE(loaded.load("config.bin"));
  EXPECT_EQ(loaded.config().resolution, 1u);
  EXPECT_EQ(loaded.config().fullscreen, 5u);
  EXPECT_EQ(loaded.config().profileSlot, 4u);
  EXPECT_FLOAT_EQ(loaded.config().musicVolume, 0.25f);
  EXPECT_FLOAT_EQ(loaded.config().effectsVolume, 0.75f);
}

TEST_F(ConfigFileTest, ShortFilesAreUnreadableAndReplacedByTheDefaults) {
  // No field equals its default here except in the cut-off files' absence, so a partly taken
  // record would show.
  const Bytes full = Record(1, 1, 3, 0.5f, 0.5f);
  // Each length from 0 to 19 is tried. From 4 bytes on the file holds the whole resolution, 1, yet
  // the manager must keep 0: a short file is refused as a whole, not taken field by field.
  for (size_t n = 0; n < 20; ++n) {
    oztest::WriteBytes("config.bin", Bytes(full.begin(), full.begin() + n));
    ConfigManager manager;
    EXPECT_FALSE(manager.load("config.bin")) << n << " bytes";
    EXPECT_EQ(manager.config().resolution, 0u) << n << " bytes";
    RecordingSink sink;
    loadStartupConfig(manager, sink, true);
    EXPECT_EQ(oztest::ReadBytes("config.bin"), kDefaultFile) << n << " bytes";
  }
}

TEST_F(ConfigFileTest, OnlyTheFirstTwentyBytesOfALongerFileCount) {
  Bytes bytes = Record(1, 0, 2, 0.5f, 0.125f);
  // Makes a file of 27 bytes. The load ignores the last seven, and the save below writes a file of
  // 20 again, so they are gone afterwards.
  bytes.insert(bytes.end(), {9, 9, 9, 9, 9, 9, 9});
  oztest::WriteBytes("config.bin", bytes);
  ASSERT_TRUE(manager_.load("config.bin"));
  EXPECT_EQ(manager_.config().profileSlot, 2u);
  EXPECT_FLOAT_EQ(manager_.config().effectsVolume, 0.125f);
  ASSERT_TRUE(manager_.save("config.bin"));
  EXPECT_EQ(oztest::ReadBytes("config.bin"), Record(1, 0, 2, 0.5f, 0.125f));
}

TEST_F(ConfigFileTest, RefusedBufferLeavesTheRecord) {
  BrixelConfig config;
  config.profileSlot = 3;
  const Bytes bytes = Record(1, 1, 5, 0, 0);
  // The buffer really holds 20 bytes; it is the stated size of 19 that must be refused, before any
  // field changes.
  EXPECT_FALSE(config.deserialize(bytes.data(), 19));
  EXPECT_EQ(config.profileSlot, 3u);
  EXPECT_TRUE(config.deserialize(bytes.data(), 20));
  EXPECT_EQ(config.profileSlot, 5u);
}

// The volumes come first, then the virtual screen, then the video mode. Windowed mode adds a
// display call with the height negated, so resolution 1 without full screen ends in "display
// 1280x-720"; full screen ends with the video call.
TEST_F(ConfigFileTest, StartupCallsFollowResolutionAndMode) {
  struct Case {
    uint32_t resolution, fullscreen;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 0, {"music", "sfx", "virtual 1024x768", "video 1024x768", "display 1024x-768"}},
      {0, 1, {"music", "sfx", "virtual 1024x768", "video 1024x768 full"}},
      {1, 0, {"music", "sfx", "virtual 1280x720", "video 1280x720", "display 1280x-720"}},
      {1, 1, {"music", "sfx", "virtual 1280x720", "video 1280x720 full"}},
  };
  for (const Case& c : cases) {
    oztest::WriteBytes("config.bin", Record(c.resolution, c.fullscreen, 1, 0.5f, 0.25f));
    ConfigManager manager;
    RecordingSink sink;
    loadStartupConfig(manager, sink, true);
    EXPECT_EQ(sink.calls, c.calls) << c.resolution << " " << c.fullscreen;
    EXPECT_FLOAT_EQ(sink.music, 0.5f);
    EXPECT_FLOAT_EQ(sink.effects, 0.25f);
    // A readable file is not written again.
    EXPECT_EQ(oztest::ReadBytes("config.bin"), Record(c.resolution, c.fullscreen, 1, 0.5f, 0.25f));
  }
}

// Each value outside its range is used as its default, at start-up and when the options
// screen loads the file again, and the start-up writes back what it uses. Values in range,
// any full-screen value and any profile slot (the main menu checks it) stay.
TEST_F(ConfigFileTest, DamagedValuesAreUsedAsTheirDefaultsAndWrittenBack) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // stored is what the file holds, used what must come out of it. Only the damaged field changes:
  // resolution 7 with full screen 1 becomes 0 and keeps the 1. Both ends of the volume range, 0
  // and 1, count as valid, while 1.001 does not.
  struct Case {
    const char* what;
    Bytes stored, used;
  } cases[] = {
      {"resolution 2", Record(2, 0, 3, 0.5f, 0.25f), Record(0, 0, 3, 0.5f, 0.25f)},
      {"resolution 7, full screen", Record(7, 1, 3, 0.5f, 0.25f), Record(0, 1, 3, 0.5f, 0.25f)},
      {"resolution 2^32 - 1", Record(~0u, 0, 3, 0.5f, 0.25f), Record(0, 0, 3, 0.5f, 0.25f)},
      {"music NaN", Record(1, 0, 3, nan, 0.25f), Record(1, 0, 3, 1, 0.25f)},
      {"music -NaN", Record(1, 0, 3, -nan, 0.25f), Record(1, 0, 3, 1, 0.25f)},
      {"music inf", Record(1, 0, 3, inf, 0.25f), Record(1, 0, 3, 1, 0.25f)},
      {"music -inf", Record(1, 0, 3, -inf, 0.25f), Record(1, 0, 3, 1, 0.25f)},
      {"music below 0", Record(1, 0, 3, -0.5f, 0.25f), Record(1, 0, 3, 1, 0.25f)},
      {"music above 1", Record(1, 0, 3, 1.001f, 0.25f), Record(1, 0, 3, 1, 0.25f)},
      {"effects NaN", Record(1, 0, 3, 0.5f, nan), Record(1, 0, 3, 0.5f, 1)},
      {"effects inf", Record(1, 0, 3, 0.5f, inf), Record(1, 0, 3, 0.5f, 1)},
      {"effects below 0", Record(1, 0, 3, 0.5f, -0.01f), Record(1, 0, 3, 0.5f, 1)},
      {"effects above 1", Record(1, 0, 3, 0.5f, 2), Record(1, 0, 3, 0.5f, 1)},
      {"all at once", Record(9, 2, 9, nan, -inf), Record(0, 2, 9, 1, 1)},
      {"edges kept", Record(1, 0, ~0u, 0, 1), Record(1, 0, ~0u, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigManager screen;
    bool mended = false;
    oztest::WriteBytes("config.bin", c.stored);
    ASSERT_TRUE(screen.load("config.bin", &mended));
    // The flag must be set exactly when a value was replaced, so it stays false for the case
    // "edges kept".
    EXPECT_EQ(mended, c.stored != c.used);
    Bytes read(20);
    screen.config().serialize(read.data());
    // Compared as bytes, since a NaN that slipped through would not even equal itself as a float.
    EXPECT_EQ(read, c.used);

    // A new manager, so nothing already mended in the first one's memory can help the start-up.
    ConfigManager manager;
    RecordingSink sink;
    loadStartupConfig(manager, sink, true);
    // The expected record is decoded to get the volumes and the resolution the sink should have
    // seen.
    BrixelConfig used;
    ASSERT_TRUE(used.deserialize(c.used.data(), 20));
    EXPECT_EQ(sink.music, used.musicVolume);
    EXPECT_EQ(sink.effects, used.effectsVolume);
    const std::string size = used.resolution == 1 ? "1280x720" : "1024x768";
    // Stops here if calls are missing, because the next line reads the third one.
    ASSERT_GE(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[2], "virtual " + size);
    EXPECT_EQ(oztest::ReadBytes("config.bin"), c.used);
  }
}

TEST_F(ConfigFileTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
  EXPECT_FALSE(manager_.save("no such folder/config.bin"));
  oztest::WriteBytes("config.bin", kDefaultFile);
  // The temporary file cannot be made: the options file stays as it was.
  std::filesystem::create_directory("config.bin.tmp");
  // Makes the record differ from the file, so a write that got through would show in the bytes
  // compared at the end.
  manager_.config().resolution = 1;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(manager_.save("config.bin"));
  // The file that failed and why.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("config.bin.tmp could not be written (" +
                                                        std::string(std::strerror(EISDIR)) + ")"),
            std::string::npos);
  EXPECT_EQ(oztest::ReadBytes("config.bin"), kDefaultFile);
}

// Options kept elsewhere through a link at "config.bin": read through it, and a save
// replaces the file it leads to, the link staying as it is.
TEST_F(ConfigFileTest, OptionsKeptThroughALinkAreWrittenWhereItLeads) {
  namespace fs = std::filesystem;
  // A second folder, so that the absolute link leads out of the working directory.
  oztest::TempDir outside;
  const struct Case {
    const char* what;
    std::string link;
  } cases[] = {
      {"an absolute link", outside.file("options.bin")},
      {"a relative link", "synced/options.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("config.bin");
    fs::remove_all("synced");
    fs::create_directory("synced");
    // A relative link is resolved from the folder that holds it, here the working directory, so
    // the same text also names the file directly.
    const std::string target = c.link[0] == '/' ? c.link : "synced/options.bin";
    oztest::WriteBytes(target, Record(1, 0, 4, 0.5f, 0.25f));
    fs::create_symlink(c.link, "config.bin");
    ConfigManager manager;
    ASSERT_TRUE(manager.load("config.bin"));
    EXPECT_EQ(manager.config().profileSlot, 4u);
    manager.config().profileSlot = 2;
    EXPECT_TRUE(manager.save("config.bin"));
    EXPECT_EQ(oztest::ReadBytes(target), Record(1, 0, 2, 0.5f, 0.25f));
    // Renaming a temporary file onto "config.bin" itself would put a regular file in the link's
    // place and leave the target with the old profile, 4.
    ASSERT_TRUE(fs::is_symlink("config.bin"));
    EXPECT_EQ(fs::read_symlink("config.bin"), c.link);
    // symlink_status looks at the name itself, so even a link to nothing left there would be
    // noticed. No temporary file may remain beside the link or beside its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status("config.bin.tmp")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target + ".tmp")));
  }
}

TEST(ConfigManager, InstanceIsOneRecordWithTheDefaults) {
  ConfigManager& first = ConfigManager::instance();
  // Both calls must return the same object, so that a change made through one is seen through the
  // other.
  EXPECT_EQ(&first, &ConfigManager::instance());
  EXPECT_EQ(first.config().size(), 20u);
}

// Options that stand there but do not read are no missing options: the start-up uses the
// defaults and leaves what stands there as it is, without waiting on it, and no later
// save of this run replaces it. A FIFO nobody writes to, a folder, a socket, links to
// nothing and to a FIFO.
TEST_F(ConfigFileTest, OptionsThatDoNotReadAreLeftAsTheyAreAndTheDefaultsUsed) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"fifo", [] { return oztest::MakeFifo("config.bin"); }},
      {"folder", [] { return fs::create_directory("config.bin"); }},
      {"socket", [] { return oztest::MakeSocketName("config.bin"); }},
      {"dangling link", [] { return symlink("/no/such/drive/config.bin", "config.bin") == 0; }},
      {"link to a fifo",
       [] { return oztest::MakeFifo("elsewhere") && symlink("elsewhere", "config.bin") == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // On a link this removes the link and not what it leads to, so "elsewhere" is cleared
    // separately.
    fs::remove_all("config.bin");
    fs::remove_all("elsewhere");
    ASSERT_TRUE(c.make());
    const fs::file_type kind = fs::symlink_status("config.bin").type();
    ConfigManager manager;
    RecordingSink sink;
    // Starts as a result the test does not expect, so a read that did not finish cannot pass for
    // kUnreadable.
    ConfigManager::Found found = ConfigManager::Found::kRecord;
    testing::internal::CaptureStdout();
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, so the read
    // and the start-up run under a check that they return.
    EXPECT_TRUE(oztest::ReturnsWithoutWaiting(
        [&] {
          found = manager.read("config.bin");
          loadStartupConfig(manager, sink, true);
        },
        {"config.bin", "elsewhere"}));
    EXPECT_EQ(found, ConfigManager::Found::kUnreadable);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"music", "sfx", "virtual 1024x768",
                                                    "video 1024x768", "display 1024x-768"}));
    EXPECT_EQ(manager.config().profileSlot, 1u);
    // A choice made in the run is not written over it either.
    manager.config().profileSlot = 3;
    // The refusal outlasts the start: the same manager must still decline this name after the
    // record was changed.
    EXPECT_FALSE(manager.save("config.bin"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("config.bin could not be read"), std::string::npos) << out;
    EXPECT_EQ(fs::symlink_status("config.bin").type(), kind);
    EXPECT_FALSE(fs::exists(fs::symlink_status("config.bin.tmp")));
    // Following the dangling link must not create the folders it names.
    EXPECT_FALSE(fs::exists("/no/such/drive"));
    // Another name can still be saved to, so the refusal belongs to the unreadable file and not to
    // the manager as a whole.
    EXPECT_TRUE(manager.save("other.bin"));
  }
}

// A copy of the game that does not hold the folder reads the options but writes nothing:
// not the defaults, not a mended record.
TEST_F(ConfigFileTest, ACopyWithoutTheFolderWritesNothing) {
  RecordingSink sink;
  loadStartupConfig(manager_, sink, false);
  EXPECT_FALSE(std::filesystem::exists("config.bin"));
  // Resolution 7 is out of range. The run uses 0 in its place, while the file must keep the 7.
  const Bytes damaged = Record(7, 0, 2, 0.5f, 0.25f);
  oztest::WriteBytes("config.bin", damaged);
  ConfigManager manager;
  loadStartupConfig(manager, sink, false);
  EXPECT_EQ(manager.config().resolution, 0u);
  EXPECT_EQ(manager.config().profileSlot, 2u);
  EXPECT_EQ(oztest::ReadBytes("config.bin"), damaged);
  EXPECT_FALSE(std::filesystem::exists("config.bin.tmp"));
}

// The start's read writes nothing, whatever it finds: it only tells whether the options are
// to be written once the start has gone through, and hands them over as the load does.
TEST_F(ConfigFileTest, TheStartsReadWritesNothingAndTellsWhetherToWrite) {
  namespace fs = std::filesystem;
  // toWrite is true where the start has defaults or mended values to store: no file, a short one,
  // a damaged one. A good file needs no write, and a folder at the name must not be replaced.
  struct Case {
    const char* what;
    std::function<void()> make;
    bool toWrite;
  } cases[] = {
      {"no file", [] {}, true},
      {"a short file", [] { oztest::WriteBytes("config.bin", Bytes(7, 1)); }, true},
      {"a damaged value", [] { oztest::WriteBytes("config.bin", Record(7, 0, 2, 0.5f, 0.25f)); },
       true},
      {"a good file", [] { oztest::WriteBytes("config.bin", Record(1, 0, 2, 0.5f, 0.25f)); },
       false},
      {"a folder", [] { fs::create_directory("config.bin"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("config.bin");
    c.make();
    const bool existed = fs::exists(fs::symlink_status("config.bin"));
    // A folder has no bytes to compare, so for it only its presence is checked.
    const Bytes before = existed && fs::is_regular_file("config.bin") ? oztest::ReadBytes("config.bin")
                                                                      : Bytes();
    ConfigManager manager;
    RecordingSink sink;
    // Reports what loadStartupConfig would go on to write, but leaves the writing to the caller.
    EXPECT_EQ(readStartupConfig(manager, sink), c.toWrite);
    EXPECT_EQ(fs::exists(fs::symlink_status("config.bin")), existed);
    if (existed && fs::is_regular_file("config.bin")) EXPECT_EQ(oztest::ReadBytes("config.bin"), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status("config.bin.tmp")));
    // The options reach the sink in each case, including those where the file gave nothing to
    // read.
    ASSERT_GE(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[0], "music");
  }
}

// The temporary file is made fresh: a FIFO or a link at its name is removed, never waited
// on or written through; the file a link points to, outside the folder, keeps its bytes
// and "config.bin" is a regular file.
TEST_F(ConfigFileTest, TheTemporaryFileIsMadeFreshWhateverStoodAtItsName) {
  namespace fs = std::filesystem;
  oztest::TempDir outside;
  const std::string target = outside.file("someone_elses.txt");
  // Contents unlike any options record, and longer than one, so a write through the link would
  // change them.
  const Bytes theirs = oztest::PatternBytes(330);
  struct Case {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"fifo", [] { return oztest::MakeFifo("config.bin.tmp"); }},
      {"link to a file", [&] { return symlink(target.c_str(), "config.bin.tmp") == 0; }},
      {"link to nothing",
       [&] { return symlink(outside.file("made").c_str(), "config.bin.tmp") == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without an options file the start has the defaults to write and so must use the temporary
    // name.
    fs::remove("config.bin");
    oztest::WriteBytes(target, theirs);
    ASSERT_TRUE(c.make());
    ConfigManager manager;
    RecordingSink sink;
    EXPECT_TRUE(oztest::ReturnsWithoutWaiting([&] { loadStartupConfig(manager, sink, true); },
                                              {"config.bin.tmp"}));
    // Had the link been kept and renamed, "config.bin" would now be a link; symlink_status would
    // tell, as it does not follow one.
    EXPECT_EQ(fs::symlink_status("config.bin").type(), fs::file_type::regular);
    EXPECT_EQ(oztest::ReadBytes("config.bin"), kDefaultFile);
    EXPECT_FALSE(fs::exists(fs::symlink_status("config.bin.tmp")));
    EXPECT_EQ(oztest::ReadBytes(target), theirs);
    // Opening a link to nothing for writing can create the file it names, so this name must still
    // be free.
    EXPECT_FALSE(fs::exists(outside.file("made")));
  }
}

}  // namespace
