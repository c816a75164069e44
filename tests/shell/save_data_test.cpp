#include "shell/save_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/backup_save.h"
#include "tests/shell/save_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/save_image_writer.h"

namespace {

using shell_test::RecordingStatus;
using shell_test::SaveFolder;

constexpr const char* kFile = "Oz3_Backup_Save.dat";

std::string CapturedStdout() {
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The first-start image by hand: zeros, but -1 in every profile's score and lives and in
// every high score's score.
std::vector<uint8_t> GoldenFirstStartImage() {
  std::vector<uint8_t> image(46980, 0);
  for (size_t p = 0; p < 5; ++p)
    for (size_t i = 24; i < 32; ++i) image[p * 1036 + i] = 0xFF;
  for (size_t h = 0; h < 30; ++h)
    for (size_t i = 20; i < 24; ++i) image[5180 + h * 26 + i] = 0xFF;
  return image;
}

std::vector<uint8_t> FileBytes() { return oztest::ReadBytes(kFile); }

TEST(SaveImage, InitReportsTheSizesAndSetsTheBackupSize) {
  SaveData store;
  testing::internal::CaptureStdout();
  store.init();
  EXPECT_EQ(CapturedStdout(),
            "SAVE SIZE = 46980 B\nprofile size: 1036\nhs size: 26\nstate snapshot: 41020\n"
            "profiles: 5180\nhs: 780\n");
  EXPECT_EQ(store.imageSize(), 46980);
  EXPECT_EQ(Oz3::GetBackupSaveSize(), 46980u);
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(store.profiles().size(), 5u);
  EXPECT_EQ(store.highScores().size(), 30u);
  ASSERT_EQ(store.snapshots().size(), 5u);
  for (const auto& s : store.snapshots()) EXPECT_TRUE(s.used);
}

TEST(SaveImage, FirstStartWritesTheGoldenImageBehindTheCreatingMessage) {
  SaveFolder folder;
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  testing::internal::CaptureStdout();
  const bool stayed = folder.store.load();
  EXPECT_EQ(CapturedStdout(), "\n################################### FIRST START");
  EXPECT_EQ(FileBytes(), GoldenFirstStartImage());
  EXPECT_EQ(tools::SaveImageBytes(tools::FirstStartSaveContent()), GoldenFirstStartImage());
  // The message stays 500 ms; the status screen has no way on, so the flow leaves it.
  EXPECT_EQ(status.calls, (std::vector<std::string>{
                              "show creating menu_creatingSave", "sleep 480", "hide creating",
                              "leave Data/data_menu/menu_chooseProfile"}));
  EXPECT_FALSE(stayed);
  for (int slot = 1; slot <= 5; ++slot) EXPECT_FALSE(folder.store.isProfileUsed(slot));
  for (int rank = 1; rank <= 30; ++rank) EXPECT_FALSE(folder.store.isHighScoreUsed(rank));
  // Loading again finds the image: no message, the caller's screen stays.
  status.calls.clear();
  EXPECT_TRUE(folder.store.load());
  EXPECT_TRUE(status.calls.empty());
}

TEST(SaveImage, FullImageRoundTrips) {
  SaveFolder folder;
  const tools::SaveImageContent content = tools::FullSaveContent();
  const std::vector<uint8_t> bytes = tools::SaveImageBytes(content);
  oztest::WriteBytes(kFile, bytes);
  SaveData& store = folder.store;
  ASSERT_TRUE(store.load());

  for (int slot = 1; slot <= 5; ++slot) {
    SCOPED_TRACE(slot);
    const tools::SaveImageProfile& want = content.profiles[static_cast<size_t>(slot - 1)];
    ASSERT_TRUE(store.isProfileUsed(slot));
    ProfileRecord got;
    store.getProfile(slot, got);
    EXPECT_EQ(got.previewWorld, want.previewWorld);
    EXPECT_EQ(got.previewMap, want.previewMap);
    EXPECT_EQ(got.levelWorld, want.levelWorld);
    EXPECT_EQ(got.levelMap, want.levelMap);
    EXPECT_EQ(got.levelScore, want.levelScore);
    EXPECT_EQ(got.levelLives, want.levelLives);
    for (size_t i = 0; i < 1004; ++i) ASSERT_EQ(got.mapResults[i], want.mapResults[i]) << i;
    const tools::SaveImageSnapshot& ws = content.snapshots[static_cast<size_t>(slot - 1)];
    const LevelModeSnapshot& gs = *store.getSnapshot(slot);
    EXPECT_EQ(gs.count, ws.count);
    EXPECT_EQ(gs.score, ws.score);
    EXPECT_EQ(gs.valid, ws.valid);
    EXPECT_TRUE(std::equal(ws.ids.begin(), ws.ids.end(), gs.ids.begin()));
  }
  // UTF-16 in the image, 32-bit wchar_t in memory: accents, and one character as a pair.
  ProfileRecord p;
  store.getProfile(2, p);
  EXPECT_EQ(p.name, L"\u00c9lodie Sch");
  store.getProfile(4, p);
  EXPECT_EQ(p.name, L"Zo\u00eb \U0001F600wxyz");
  EXPECT_EQ(p.name.size(), 9u);
  HighScoreRecord h;
  store.getHighScore(4, h);
  EXPECT_EQ(h.name, L"RankDscore");
  store.getHighScore(30, h);
  EXPECT_EQ(h.score, 1000000 - 30000 * 29);
  EXPECT_EQ(h.world(), 2);
  EXPECT_EQ(h.map(), 29 * 8 + 1);

  EXPECT_EQ(store.encodeImage(), bytes);
  ASSERT_TRUE(store.save());
  EXPECT_TRUE(store.lastSaveWritten());
  EXPECT_EQ(FileBytes(), bytes);
}

TEST(SaveImage, NamesAreCutToTenUnitsAndReadBackCut) {
  struct Case {
    const wchar_t* name;
    const wchar_t* stored;
  } cases[] = {
      {L"TwelveLetter", L"TwelveLett"},
      {L"Ten Letter", L"Ten Letter"},
      {L"", L""},
      // A character beyond 0xFFFF takes two units and is never cut in half.
      {L"Nine01234\U0001F600", L"Nine01234"},
      {L"Eight012\U0001F600", L"Eight012\U0001F600"},
      {L"\u00e0\u00e9\u00ee\u00f5\u00fc\u00df\u00f1\u00e7\u0153\u20ac",
       L"\u00e0\u00e9\u00ee\u00f5\u00fc\u00df\u00f1\u00e7\u0153\u20ac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    SaveFolder folder;
    folder.store.createProfile(3, c.name);
    HighScoreRecord score{c.name, 50, HighScoreRecord::packLevel(4, 251)};
    ASSERT_EQ(folder.store.insertHighScore(score), 1);
    ASSERT_TRUE(folder.store.save());
    ProfileRecord p;
    folder.store.getProfile(3, p);
    EXPECT_EQ(p.name, c.stored);
    // An empty name makes a free slot after the read-back.
    EXPECT_EQ(folder.store.isProfileUsed(3), *c.stored != 0);
    folder.store.getHighScore(1, score);
    EXPECT_EQ(score.name, c.stored);
    EXPECT_EQ(score.world(), 4);
    EXPECT_EQ(score.map(), 251);
  }
}

TEST(SaveImage, DecodingDerivesTheUsedSlots) {
  tools::SaveImageContent c = tools::FirstStartSaveContent();
  // A nameless profile with results and progress is free.
  c.profiles[0].mapResults = {3, 3, 0, 3};
  c.profiles[0].levelScore = 500;
  c.profiles[1].name = u"Named";
  // A score of -1 is free whatever its name; 0 is a used entry.
  c.highScores[0].name = u"Ghost";
  c.highScores[1].score = 0;
  c.snapshots[2].valid = 1;
  SaveData store;
  store.reset();
  ASSERT_TRUE(store.decodeImage(tools::SaveImageBytes(c)));
  EXPECT_FALSE(store.isProfileUsed(1));
  EXPECT_TRUE(store.isProfileUsed(2));
  EXPECT_FALSE(store.isHighScoreUsed(1));
  EXPECT_TRUE(store.isHighScoreUsed(2));
  for (const auto& s : store.snapshots()) EXPECT_TRUE(s.used);
  EXPECT_EQ(store.getSnapshot(3)->valid, 1u);
  EXPECT_EQ(store.getSnapshot(1)->valid, 0u);
  // What was read is kept as is: the free slot's bytes go back into the image.
  ProfileRecord p;
  store.getProfile(1, p);
  EXPECT_EQ(p.levelScore, 500);
  EXPECT_EQ(p.getMapResult(1, 4), 3);
  EXPECT_EQ(store.encodeImage(), tools::SaveImageBytes(c));
}

TEST(SaveImage, BrokenImagesOfEveryLength) {
  const std::vector<uint8_t> full = tools::SaveImageBytes(tools::FullSaveContent());
  std::vector<uint8_t> longer = full;
  longer.push_back(0x5A);
  SaveData store;
  store.reset();
  const std::vector<uint8_t> before = store.encodeImage();
  for (size_t n = 0; n <= longer.size(); ++n) {
    const bool taken = store.decodeImage(std::span<const uint8_t>(longer.data(), n));
    ASSERT_EQ(taken, n >= 46980) << n;
    if (!taken) continue;
    EXPECT_EQ(store.encodeImage(), full) << n;
  }
  SaveData untouched;
  untouched.reset();
  for (size_t n : {0, 1, 1035, 46979})
    untouched.decodeImage(std::span<const uint8_t>(full.data(), n));
  EXPECT_EQ(untouched.encodeImage(), before);
}

// The same through the file: a short image is corrupted data; the message waits for a
// click, a fresh image replaces the broken one and the defaults are read from it.
TEST(SaveImage, BrokenFilesAreReplacedByAFreshImage) {
  const std::vector<uint8_t> full = tools::SaveImageBytes(tools::FullSaveContent());
  std::vector<uint8_t> longer = full;
  longer.push_back(0x5A);
  SaveFolder folder(SaveFolder::kInMemory);
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  const std::vector<std::string> corrupted = {
      "show corrupted menu_dataCorrupted", "hide corrupted", "show creating menu_creatingSave",
      "sleep 480", "hide creating", "leave Data/data_menu/menu_chooseProfile"};
  // Every length takes minutes under the sanitizers: by default every entry's edges and
  // a stride between them; OZ_SAVE_EVERY_LENGTH=1 runs them all.
  std::vector<size_t> lengths;
  const bool every = std::getenv("OZ_SAVE_EVERY_LENGTH") != nullptr;
  for (size_t n = 0; n <= longer.size(); ++n) {
    bool edge = n % 97 == 0 || n + 2 >= longer.size();
    const struct {
      size_t at, size, end;
    } sections[] = {{0, 1036, 5180}, {5180, 26, 5960}, {5960, 8204, 46980}};
    for (const auto& sec : sections) {
      if (n < sec.at || n > sec.end) continue;
      const size_t into = (n - sec.at) % sec.size;
      if (into <= 1 || into == sec.size - 1) edge = true;
    }
    if (every || edge) lengths.push_back(n);
  }
  for (size_t n : lengths) {
    folder.store.createProfile(1, L"Before");
    oztest::WriteBytes(kFile, std::vector<uint8_t>(longer.begin(), longer.begin() + n));
    status.calls.clear();
    const bool stayed = folder.store.load();
    if (n >= 46980) {
      ASSERT_TRUE(stayed) << n;
      ASSERT_TRUE(status.calls.empty()) << n;
      ASSERT_TRUE(folder.store.isProfileUsed(5)) << n;
      continue;
    }
    ASSERT_FALSE(stayed) << n;
    ASSERT_EQ(status.calls, corrupted) << n;
    ASSERT_FALSE(folder.store.isProfileUsed(1)) << n;
    ASSERT_EQ(FileBytes(), GoldenFirstStartImage()) << n;
  }
}

TEST(SaveImage, StoredPairsAreCheckedWhereUsedAndKept) {
  struct Case {
    int world, map;
    bool playable;
  } cases[] = {
      {1, 1, true},    {4, 251, true},   {3, 250, true},  {3, 251, false}, {1, 251, false},
      {0, 1, false},   {5, 1, false},    {-1, 1, false},  {2, 0, false},   {4, 252, false},
      {-128, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.world << "-" << c.map);
    EXPECT_EQ(isPlayableMap(c.world, c.map), c.playable);
    tools::SaveImageContent content;
    content.profiles[0].name = u"Pairs";
    content.profiles[0].levelWorld = static_cast<int8_t>(c.world);
    content.profiles[0].levelMap = static_cast<uint8_t>(c.map);
    content.profiles[0].previewWorld = static_cast<int8_t>(c.world);
    content.profiles[0].previewMap = static_cast<uint8_t>(c.map);
    const std::vector<uint8_t> bytes = tools::SaveImageBytes(content);
    SaveData store;
    store.reset();
    ASSERT_TRUE(store.decodeImage(bytes));
    ProfileRecord p;
    store.getProfile(1, p);
    const MapPair want = c.playable ? MapPair{c.world, c.map} : MapPair{1, 1};
    EXPECT_EQ(p.levelPair(), want);
    EXPECT_EQ(p.previewPair(), want);
    EXPECT_EQ(store.encodeImage(), bytes);
  }
}

TEST(SaveImage, MapResultsHaveAnEntryForMap251OfEveryWorld) {
  ProfileRecord p;
  p.setMapResult(1, 251, 3);
  p.setMapResult(2, 1, 3);
  p.setMapResult(4, 251, 2);
  EXPECT_EQ(p.mapResults[250], 3);
  EXPECT_EQ(p.mapResults[251], 3);
  EXPECT_EQ(p.mapResults[1003], 2);
  for (auto [world, map] : {std::pair{0, 1}, {5, 1}, {1, 0}, {1, 252}, {-1, -1}}) {
    p.setMapResult(world, map, 3);
    EXPECT_EQ(p.getMapResult(world, map), 0);
  }
  EXPECT_EQ(std::count(p.mapResults.begin(), p.mapResults.end(), 3), 2);
}

TEST(SaveImage, SnapshotCountsFromTheImageAreClamped) {
  tools::SaveImageContent content;
  const uint32_t counts[5] = {0, 2048, 2049, 0x7FFFFFFF, 0xFFFFFFFF};
  for (size_t i = 0; i < 5; ++i) content.snapshots[i].count = counts[i];
  SaveData store;
  store.reset();
  ASSERT_TRUE(store.decodeImage(tools::SaveImageBytes(content)));
  const uint32_t want[5] = {0, 2048, 2048, 2048, 2048};
  for (int slot = 1; slot <= 5; ++slot)
    EXPECT_EQ(store.getSnapshot(slot)->count, want[slot - 1]) << slot;
  EXPECT_EQ(store.getSnapshot(0), nullptr);
  EXPECT_EQ(store.getSnapshot(6), nullptr);
}

TEST(HighScores, Insertion) {
  struct Case {
    const char* name;
    std::vector<int> table;  // scores of the used ranks, best first
    int score;
    int rank;                // 0: not entered
    std::vector<int> after;  // the first scores afterwards
  };
  std::vector<int> fullAbove;
  for (int i = 0; i < 30; ++i) fullAbove.push_back(1000 - i);
  std::vector<int> fullAboveAfter = fullAbove;
  std::vector<int> fullWithLow = fullAbove;
  fullWithLow.back() = 5;
  std::vector<int> fullWithLowAfter = fullAbove;
  fullWithLowAfter.back() = 10;
  const Case cases[] = {
      {"empty table", {}, 0, 1, {0}},
      {"equal to rank 3 goes before it", {50, 40, 30, 20}, 30, 3, {50, 40, 30, 30, 20}},
      {"below all, room left", {50, 40}, 10, 3, {50, 40, 10}},
      {"above all", {50, 40}, 60, 1, {60, 50, 40}},
      {"full, all above", fullAbove, 10, 0, fullAboveAfter},
      {"full, above the last only", fullWithLow, 10, 30, fullWithLowAfter},
      {"full, equal to the last", fullAbove, 971, 30, fullAbove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveData store;
    store.reset();
    for (size_t i = 0; i < c.table.size(); ++i)
      store.insertHighScore({L"old" + std::to_wstring(i), c.table[i], 0x0101});
    HighScoreRecord fresh{L"new", c.score, HighScoreRecord::packLevel(2, 7)};
    EXPECT_EQ(store.insertHighScore(fresh), c.rank);
    for (size_t i = 0; i < c.after.size(); ++i) {
      HighScoreRecord got;
      store.getHighScore(static_cast<int>(i + 1), got);
      EXPECT_EQ(got.score, c.after[i]) << "rank " << i + 1;
      EXPECT_EQ(got.name == L"new", static_cast<int>(i + 1) == c.rank) << "rank " << i + 1;
    }
    int used = 0;
    for (int r = 1; r <= 30; ++r) used += store.isHighScoreUsed(r);
    EXPECT_EQ(used, static_cast<int>(std::min<size_t>(30, c.table.size() + (c.rank ? 1 : 0))));
  }
}

TEST(Profiles, SlotOperations) {
  SaveFolder folder;
  SaveData& store = folder.store;
  store.getSnapshot(2)->valid = 1;
  store.createProfile(2, L"Player");
  EXPECT_TRUE(store.dirty());
  ProfileRecord p;
  store.getProfile(2, p);
  EXPECT_EQ(p.name, L"Player");
  EXPECT_EQ((std::vector<int>{p.previewWorld, p.previewMap, p.levelWorld, p.levelMap, p.levelScore,
                              p.levelLives}),
            (std::vector<int>{1, 1, 1, 1, 0, 3}));
  EXPECT_EQ(std::count(p.mapResults.begin(), p.mapResults.end(), 0), 1004);

  // setProfile marks a change only when there is one.
  ASSERT_TRUE(store.save());
  EXPECT_FALSE(store.dirty());
  store.getProfile(2, p);
  store.setProfile(2, p);
  EXPECT_FALSE(store.dirty());
  p.setMapResult(3, 10, 3);
  store.setProfile(2, p);
  EXPECT_TRUE(store.dirty());

  store.getSnapshot(2)->valid = 1;
  store.deleteProfile(2);
  EXPECT_FALSE(store.isProfileUsed(2));
  store.getProfile(2, p);
  EXPECT_EQ(p, ProfileRecord());
  EXPECT_EQ(p.levelScore, -1);
  EXPECT_EQ(store.getSnapshot(2)->valid, 0u);

  // Slots outside 1 to 5 are never used and change nothing.
  const std::vector<uint8_t> image = store.encodeImage();
  for (int slot : {-1, 0, 6, 100}) {
    EXPECT_FALSE(store.isProfileUsed(slot));
    store.createProfile(slot, L"Nobody");
    store.setProfile(slot, p);
    store.deleteProfile(slot);
    ProfileRecord out;
    out.name = L"x";
    store.getProfile(slot, out);
    EXPECT_EQ(out, ProfileRecord());
  }
  for (int rank : {0, 31}) EXPECT_FALSE(store.isHighScoreUsed(rank));
  EXPECT_EQ(store.encodeImage(), image);
}

// The write cannot happen (the temporary file's place is taken by a folder, which stops
// root too): memory keeps the player's data, the old file stays, no read-back, one line.
TEST(SaveImage, FailedWriteKeepsMemoryAndTheOldFile) {
  SaveFolder folder;
  const std::vector<uint8_t> old = tools::SaveImageBytes(tools::FullSaveContent());
  oztest::WriteBytes(kFile, old);
  ASSERT_TRUE(folder.store.load());
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  std::filesystem::create_directory(std::string(kFile) + ".tmp");

  folder.store.deleteProfile(1);
  folder.store.createProfile(1, L"A longer new name");
  folder.store.insertHighScore({L"Winner", 2000000, 0x0104});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(folder.store.save());  // the screen stays
  EXPECT_EQ(CapturedStdout(), SaveData::kWriteFailedLine);
  EXPECT_FALSE(folder.store.lastSaveWritten());
  EXPECT_TRUE(folder.store.dirty());
  EXPECT_TRUE(status.calls.empty());  // no popup closed, no screen asked for
  EXPECT_EQ(FileBytes(), old);
  ProfileRecord p;
  folder.store.getProfile(1, p);
  EXPECT_EQ(p.name, L"A longer new name");  // not read back: still uncut
  HighScoreRecord h;
  folder.store.getHighScore(1, h);
  EXPECT_EQ(h.name, L"Winner");

  // Once the way is free the same data reach the disk.
  std::filesystem::remove(std::string(kFile) + ".tmp");
  EXPECT_TRUE(folder.store.save());
  EXPECT_TRUE(folder.store.lastSaveWritten());
  folder.store.getProfile(1, p);
  EXPECT_EQ(p.name, L"A longer n");
  EXPECT_NE(FileBytes(), old);
}

// A first start where nothing can be written: both attempts fail, the defaults stay.
TEST(SaveImage, FirstStartWithoutAWritableFolder) {
  SaveFolder folder;
  std::filesystem::create_directory(std::string(kFile) + ".tmp");
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(folder.store.load());
  const std::string out = CapturedStdout();
  EXPECT_EQ(out, std::string("\n################################### FIRST START") +
                     SaveData::kWriteFailedLine + SaveData::kWriteFailedLine);
  EXPECT_FALSE(std::filesystem::exists(kFile));
  EXPECT_EQ(status.calls.front(), "show creating menu_creatingSave");
  EXPECT_EQ(status.calls.back(), "leave Data/data_menu/menu_chooseProfile");
  EXPECT_EQ(folder.store.encodeImage(), GoldenFirstStartImage());
}

TEST(SaveImage, CreatingMessageStaysHalfASecond) {
  struct Case {
    int64_t step;  // milliseconds per clock reading
    std::vector<std::string> calls;
  } cases[] = {
      {20, {"show creating menu_creatingSave", "sleep 480", "hide creating"}},
      {499, {"show creating menu_creatingSave", "sleep 1", "hide creating"}},
      {500, {"show creating menu_creatingSave", "hide creating"}},
      {900, {"show creating menu_creatingSave", "hide creating"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    SaveFolder folder;
    RecordingStatus status;
    status.clockStep = c.step;
    folder.store.setStatusSink(&status);
    testing::internal::CaptureStdout();
    folder.store.load();
    CapturedStdout();
    status.calls.pop_back();  // the leave
    EXPECT_EQ(status.calls, c.calls);
  }
}

// A save during which another screen became current (a status screen of the shell) ends
// there and sends the flow on instead of reading back.
TEST(SaveImage, SaveThatEndsOnAnotherScreenLeavesIt) {
  SaveFolder folder;
  RecordingStatus status;
  status.screens = {"Data/data_menu/menu_game", "Data/data_menu/menu_saveCommunicate"};
  folder.store.setStatusSink(&status);
  folder.store.createProfile(1, L"Mover");
  EXPECT_FALSE(folder.store.save());
  EXPECT_TRUE(folder.store.lastSaveWritten());
  EXPECT_EQ(status.calls, (std::vector<std::string>{"leave Data/data_menu/menu_chooseProfile"}));
}

}  // namespace
