#include "shell/save_data.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/backup_save.h"
#include "engine/core/file.h"
#include "tests/shell/save_fixture.h"
#include "tests/support/as_player.h"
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
  // The message stays 500 ms; the status screen has no way on, so the flow is sent on: to
  // the profile choice, asked for, which the logo's switch to the main menu replaces.
  EXPECT_EQ(status.calls, (std::vector<std::string>{
                              "show creating menu_creatingSave", "sleep 480", "hide creating",
                              "ask Data/data_menu/menu_chooseProfile"}));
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
  // UTF-16 in the image, 32-bit wchar_t in memory.
  ProfileRecord p;
  store.getProfile(2, p);
  EXPECT_EQ(p.name, L"\u00c9lodie Sch");
  store.getProfile(4, p);
  EXPECT_EQ(p.name, L"Zo\u00eb \u00e5\u00f8wxyz");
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
      // A character beyond 0xFFFF takes two units and is never cut in half; read back, it
      // is one character the name box could not have taken, and so a stand-in.
      {L"Nine01234\U0001F600", L"Nine01234"},
      {L"Eight012\U0001F600", L"Eight012?"},
      {L"\u00e0\u00e9\u00ee\u00f5\u00fc\u00df\u00f1\u00e7\u0153\u20ac",
       L"\u00e0\u00e9\u00ee\u00f5\u00fc\u00df\u00f1\u00e7??"},
      {L"Tab\tName\u00ff", L"Tab?Name\u00ff"},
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
  c.profiles[1] = {u"Named", 1, 1, 1, 1, 0, 3, {}};
  // A score of -1 is free whatever its name; 1 is a used entry (0 is none the game enters,
  // see below).
  c.highScores[0].name = u"Ghost";
  c.highScores[1] = {u"", 1, HighScoreRecord::packLevel(1, 1)};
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

// Lengths around every record's edges and a stride between them; OZ_SAVE_EVERY_LENGTH=1
// gives them all (minutes under the sanitizers).
std::vector<size_t> CutLengths(size_t longest) {
  std::vector<size_t> lengths;
  const bool every = std::getenv("OZ_SAVE_EVERY_LENGTH") != nullptr;
  for (size_t n = 0; n <= longest; ++n) {
    bool edge = n % 97 == 0 || n + 2 >= longest;
    const struct {
      size_t at, size, end;
    } sections[] = {{0, 1036, 5180}, {5180, 26, 5960}, {5960, 8204, 46980}};
    for (const auto& sec : sections) {
      if (n < sec.at || n > sec.end) continue;
      const size_t into = (n - sec.at) % sec.size;
      if (into <= 1 || into == sec.size - 1 || (sec.size == 1036 && (into == 21 || into == 23)))
        edge = true;
    }
    if (every || edge) lengths.push_back(n);
  }
  return lengths;
}

// A cut that takes the map byte of a pair and leaves its world byte: the pair names no
// map then and loads as 1-1, so the world byte before the cut becomes 1.
bool CutsAPair(size_t n) {
  if (n < 5180) return n % 1036 == 21 || n % 1036 == 23;
  if (n < 5960) return (n - 5180) % 26 == 25;
  return false;
}

// What a file of the first n bytes of `full` holds for the store: its bytes, zero beyond.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& full, size_t n) {
  std::vector<uint8_t> image(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
  image.resize(46980, 0);
  return image;
}

TEST(SaveImage, ImagesOfEveryLengthDecodeAsFarAsTheyGo) {
  const std::vector<uint8_t> full = tools::SaveImageBytes(tools::FullSaveContent());
  std::vector<uint8_t> longer = full;
  longer.push_back(0x5A);
  for (size_t n : CutLengths(longer.size())) {
    SCOPED_TRACE(n);
    SaveData store;
    store.reset();
    EXPECT_EQ(store.decodeImage(std::span<const uint8_t>(longer.data(), n)), n >= 46980);
    const std::vector<uint8_t> image = store.encodeImage();
    if (n >= 46980) {
      EXPECT_EQ(image, full);
      continue;
    }
    // Every byte before the cut is as the full image has it; past it, what zeros load as.
    for (size_t i = 0; i < n; ++i)
      ASSERT_EQ(image[i], CutsAPair(n) && i == n - 1 ? 1 : full[i]) << "byte " << i;
    SaveData zeros;
    zeros.reset();
    zeros.decodeImage(Cut(full, n));
    EXPECT_EQ(image, zeros.encodeImage());
  }
}

// The cuts the players meet: the last byte missing, a file that ends in the high scores or
// in the snapshots. Everything before the cut is loaded, and the next save keeps it.
TEST(SaveImage, ShortFilesAreReadAndTheNextSaveKeepsWhatTheyHeld) {
  const tools::SaveImageContent content = tools::FullSaveContent();
  const std::vector<uint8_t> full = tools::SaveImageBytes(content);
  const struct {
    const char* what;
    size_t length;
    int wholeRanks;      // high scores wholly before the cut
    int wholeSnapshots;  // snapshots wholly before the cut
  } cuts[] = {
      {"one byte short", 46979, 30, 4},
      {"in rank 12's score", 5180 + 11 * 26 + 21, 11, 0},
      {"in snapshot 3's indices", 5960 + 2 * 8204 + 1001, 30, 2},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.what);
    SaveFolder folder;
    RecordingStatus status;
    folder.store.setStatusSink(&status);
    oztest::WriteBytes(kFile, std::vector<uint8_t>(full.begin(), full.begin() +
                                                                 static_cast<std::ptrdiff_t>(cut.length)));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(folder.store.load());
    EXPECT_EQ(CapturedStdout(), "");
    EXPECT_TRUE(status.calls.empty());

    SaveData whole;
    whole.reset();
    whole.decodeImage(full);
    for (int slot = 1; slot <= 5; ++slot) {
      ProfileRecord got, want;
      folder.store.getProfile(slot, got);
      whole.getProfile(slot, want);
      EXPECT_EQ(got, want) << "profile " << slot;
    }
    for (int rank = 1; rank <= 30; ++rank) {
      HighScoreRecord got, want;
      folder.store.getHighScore(rank, got);
      whole.getHighScore(rank, want);
      if (rank <= cut.wholeRanks) EXPECT_EQ(got, want) << "rank " << rank;
      if (rank > cut.wholeRanks + 1) EXPECT_FALSE(folder.store.isHighScoreUsed(rank)) << rank;
    }
    if (cut.wholeRanks < 30) {
      // As far as it goes: the name, and the low byte of 670 000.
      HighScoreRecord partly;
      folder.store.getHighScore(cut.wholeRanks + 1, partly);
      EXPECT_EQ(partly.name, L"RankLscore");
      EXPECT_EQ(partly.score, 0x30);
    }
    for (int slot = 1; slot <= 5; ++slot) {
      const LevelModeSnapshot& got = *folder.store.getSnapshot(slot);
      const LevelModeSnapshot& want = *whole.getSnapshot(slot);
      if (slot <= cut.wholeSnapshots) {
        EXPECT_EQ(got.count, want.count) << slot;
        EXPECT_EQ(got.ids, want.ids) << slot;
        EXPECT_EQ(got.score, want.score) << slot;
        EXPECT_EQ(got.valid, want.valid) << slot;
      } else if (slot > cut.wholeSnapshots + 1) {
        EXPECT_EQ(got.valid, 0u) << slot;
      }
    }

    ASSERT_TRUE(folder.store.save());
    ASSERT_TRUE(folder.store.lastSaveWritten());
    const std::vector<uint8_t> saved = FileBytes();
    ASSERT_EQ(saved.size(), full.size());
    EXPECT_TRUE(std::equal(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut.length),
                           saved.begin()));
  }
  // Through the files at many lengths: nothing is shown, the load stays on the caller's
  // screen, and the image saved next starts with the bytes the file had.
  std::vector<uint8_t> longer = full;
  longer.push_back(0x5A);
  SaveFolder folder(SaveFolder::kInMemory);
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  for (size_t n : CutLengths(longer.size())) {
    folder.store.createProfile(1, L"Before");
    oztest::WriteBytes(kFile, std::vector<uint8_t>(longer.begin(),
                                                   longer.begin() + static_cast<std::ptrdiff_t>(n)));
    ASSERT_TRUE(folder.store.load()) << n;
    ASSERT_TRUE(status.calls.empty()) << n;
    ASSERT_TRUE(folder.store.save()) << n;
    const std::vector<uint8_t> saved = FileBytes();
    ASSERT_EQ(saved.size(), 46980u) << n;
    for (size_t i = 0; i < std::min<size_t>(n, 46980); ++i)
      ASSERT_EQ(saved[i], CutsAPair(n) && i == n - 1 ? 1 : full[i]) << n << " byte " << i;
  }
}

// A file that opens but does not read (here a folder in its place) cannot be used: the
// message that it was kept and under which name, then a fresh image; the old one is kept
// beside it, and a second such event keeps it under the next name, the first one kept
// staying as it was.
TEST(SaveImage, AnUnreadableImageIsKeptBesideTheFreshOne) {
  namespace fs = std::filesystem;
  SaveFolder folder;
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  const std::string kept[] = {std::string(kFile) + ".bad", std::string(kFile) + ".bad.2",
                              std::string(kFile) + ".bad.3"};
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const std::string& bad = kept[round - 1];
    fs::create_directory(kFile);
    oztest::WriteBytes(std::string(kFile) + "/round", {static_cast<uint8_t>(round)});
    status.calls.clear();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(folder.store.load());
    EXPECT_EQ(CapturedStdout(), SaveData::setAsideLine(bad));
    EXPECT_EQ(status.calls, (std::vector<std::string>{
                                "show setaside menu_dataSetAside " + bad, "hide setaside",
                                "show creating menu_creatingSave", "sleep 480", "hide creating",
                                "ask Data/data_menu/menu_chooseProfile"}));
    EXPECT_EQ(FileBytes(), GoldenFirstStartImage());
    for (int earlier = 1; earlier <= round; ++earlier)
      EXPECT_EQ(oztest::ReadBytes(kept[earlier - 1] + "/round"),
                std::vector<uint8_t>{static_cast<uint8_t>(earlier)});
    fs::remove(kFile);
  }
  // A name that does not open as a file (a FIFO) stands there all the same: no first
  // start, an image that does not read, kept too before a fresh image takes its place.
  ASSERT_EQ(::mkfifo(kFile, 0644), 0);
  status.calls.clear();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(folder.store.load());
  EXPECT_EQ(CapturedStdout(), SaveData::setAsideLine(kept[2]));
  EXPECT_EQ(status.calls.front(), "show setaside menu_dataSetAside " + kept[2]);
  EXPECT_EQ(fs::symlink_status(kept[2]).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_directory(kept[0]));
  EXPECT_EQ(FileBytes(), GoldenFirstStartImage());
}

TEST(SaveImage, StoredPairsThatNameNoMapLoadAs1To1) {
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
    content.profiles[0].levelScore = 0;
    content.profiles[0].levelLives = 3;
    content.profiles[0].levelWorld = static_cast<int8_t>(c.world);
    content.profiles[0].levelMap = static_cast<uint8_t>(c.map);
    content.profiles[0].previewWorld = static_cast<int8_t>(c.world);
    content.profiles[0].previewMap = static_cast<uint8_t>(c.map);
    content.highScores[0] = {u"Pairs", 10, static_cast<uint16_t>((c.world & 0xFF) | c.map << 8)};
    SaveData store;
    store.reset();
    ASSERT_TRUE(store.decodeImage(tools::SaveImageBytes(content)));
    ProfileRecord p;
    store.getProfile(1, p);
    const MapPair want = c.playable ? MapPair{c.world, c.map} : MapPair{1, 1};
    EXPECT_EQ((MapPair{p.levelWorld, p.levelMap}), want);
    EXPECT_EQ((MapPair{p.previewWorld, p.previewMap}), want);
    EXPECT_EQ(p.levelPair(), want);
    HighScoreRecord h;
    store.getHighScore(1, h);
    EXPECT_EQ((MapPair{h.world(), h.map()}), want);
    // The image written next holds the pairs as loaded.
    content.profiles[0].levelWorld = content.profiles[0].previewWorld = static_cast<int8_t>(want.world);
    content.profiles[0].levelMap = content.profiles[0].previewMap = static_cast<uint8_t>(want.map);
    content.highScores[0].level = HighScoreRecord::packLevel(want.world, want.map);
    EXPECT_EQ(store.encodeImage(), tools::SaveImageBytes(content));
  }
}

// One field of a good image damaged at a time: each loads as the nearest value the game
// itself could have written, and the rest of the image as it was.
TEST(SaveImage, DamagedFieldsLoadInTheRangeTheGameProduces) {
  using Content = tools::SaveImageContent;
  const auto good = [] {
    Content c;
    c.profiles[0] = {u"Ann", 2, 17, 2, 18, 4200, 2, {}};
    c.profiles[0].mapResults = {3, 0, 3};
    c.highScores[0] = {u"Ann", 5000, HighScoreRecord::packLevel(3, 9)};
    c.highScores[1] = {u"Bob", 400, HighScoreRecord::packLevel(1, 2)};
    c.snapshots[0] = {3, {4, 1, 2}, 120, 1};
    return c;
  };
  const struct {
    const char* field;
    std::function<void(Content&)> damage, loaded;  // the bytes written, what loads
    bool rank1Used = true;
  } cases[] = {
      {"score INT_MAX", [](Content& c) { c.profiles[0].levelScore = INT_MAX; },
       [](Content& c) { c.profiles[0].levelScore = 999999999; }},
      {"score 1e9", [](Content& c) { c.profiles[0].levelScore = 1000000000; },
       [](Content& c) { c.profiles[0].levelScore = 999999999; }},
      {"score nine digits", [](Content& c) { c.profiles[0].levelScore = 999999999; },
       [](Content&) {}},
      {"score negative", [](Content& c) { c.profiles[0].levelScore = -5; },
       [](Content& c) { c.profiles[0].levelScore = 0; }},
      {"lives -1", [](Content& c) { c.profiles[0].levelLives = -1; },
       [](Content& c) { c.profiles[0].levelLives = 3; }},
      {"lives 0", [](Content& c) { c.profiles[0].levelLives = 0; },
       [](Content& c) { c.profiles[0].levelLives = 3; }},
      {"lives INT_MIN", [](Content& c) { c.profiles[0].levelLives = INT_MIN; },
       [](Content& c) { c.profiles[0].levelLives = 3; }},
      {"lives 6", [](Content& c) { c.profiles[0].levelLives = 6; }, [](Content&) {}},
      {"lives 1 806 395 167", [](Content& c) { c.profiles[0].levelLives = 1806395167; },
       [](Content& c) { c.profiles[0].levelLives = 6; }},
      {"level pair 9-0", [](Content& c) { c.profiles[0].levelWorld = 9, c.profiles[0].levelMap = 0; },
       [](Content& c) { c.profiles[0].levelWorld = 1, c.profiles[0].levelMap = 1; }},
      {"preview pair -3-200", [](Content& c) { c.profiles[0].previewWorld = -3; },
       [](Content& c) { c.profiles[0].previewWorld = 1, c.profiles[0].previewMap = 1; }},
      {"medals 1, 2, 4, -1", [](Content& c) { c.profiles[0].mapResults = {1, 2, 4, -1, 3}; },
       [](Content& c) { c.profiles[0].mapResults = {0, 0, 0, 0, 3}; }},
      {"name units",
       [](Content& c) {
         c.profiles[0].name = {u'A', char16_t(1), u'\u00ff', u'n', char16_t(0xD800), u'\u4e00'};
       },
       [](Content& c) { c.profiles[0].name = u"A?\u00ffn??"; }},
      {"name pair", [](Content& c) { c.profiles[0].name = u"\U0001F600x"; },
       [](Content& c) { c.profiles[0].name = u"?x"; }},
      {"high score 0 frees its rank", [](Content& c) { c.highScores[0].score = 0; },
       [](Content& c) { c.highScores[0].score = -1; }, false},
      {"high score negative frees its rank", [](Content& c) { c.highScores[0].score = -77; },
       [](Content& c) { c.highScores[0].score = -1; }, false},
      {"high score INT_MAX", [](Content& c) { c.highScores[0].score = INT_MAX; },
       [](Content& c) { c.highScores[0].score = 999999999; }},
      {"high score level 0-0", [](Content& c) { c.highScores[0].level = 0; },
       [](Content& c) { c.highScores[0].level = HighScoreRecord::packLevel(1, 1); }},
      {"high score level 2-251", [](Content& c) { c.highScores[0].level = HighScoreRecord::packLevel(2, 251); },
       [](Content& c) { c.highScores[0].level = HighScoreRecord::packLevel(1, 1); }},
      {"high score name", [](Content& c) { c.highScores[0].name = u"\u0007Ann\u20ac"; },
       [](Content& c) { c.highScores[0].name = u"?Ann?"; }},
      {"snapshot count", [](Content& c) { c.snapshots[0].count = 0xFFFFFFFF; },
       [](Content& c) { c.snapshots[0].count = 2048; }},
      {"snapshot score", [](Content& c) { c.snapshots[0].score = 0xFFFFFFFF; },
       [](Content& c) { c.snapshots[0].score = 999999999; }},
      {"snapshot valid 7", [](Content& c) { c.snapshots[0].valid = 7; },
       [](Content& c) { c.snapshots[0].valid = 1; }},
      {"snapshot valid in a free slot", [](Content& c) { c.snapshots[3].valid = 0x80000000; },
       [](Content& c) { c.snapshots[3].valid = 1; }},
      // A free profile is nobody's: its bytes stay as they are, however wrong.
      {"free profile", [](Content& c) { c.profiles[4] = {u"", -9, 0, 77, 255, INT_MIN, -8, {5, 6}}; },
       [](Content&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Content damaged = good();
    c.damage(damaged);
    Content want = damaged;
    c.loaded(want);
    SaveData store;
    store.reset();
    ASSERT_TRUE(store.decodeImage(tools::SaveImageBytes(damaged)));
    EXPECT_EQ(store.encodeImage(), tools::SaveImageBytes(want));
    EXPECT_EQ(store.isHighScoreUsed(1), c.rank1Used);
    EXPECT_TRUE(store.isHighScoreUsed(2));
    EXPECT_TRUE(store.isProfileUsed(1));
    // Loaded again, nothing moves: the bounds hold what they let through.
    SaveData again;
    again.reset();
    again.decodeImage(store.encodeImage());
    EXPECT_EQ(again.encodeImage(), store.encodeImage());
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
  EXPECT_FALSE(folder.store.save());  // the message took the screen's place
  EXPECT_EQ(CapturedStdout(), SaveData::writeFailedLine(std::string(kFile) + ".tmp", EISDIR, true));
  EXPECT_FALSE(folder.store.lastSaveWritten());
  EXPECT_TRUE(folder.store.dirty());
  // The player is told, with the old save kept, until a click; then the flow goes on.
  EXPECT_EQ(status.calls, (std::vector<std::string>{"show failed menu_saveFailed", "hide failed",
                                                    "leave Data/data_menu/menu_chooseProfile"}));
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

// A first start where nothing can be written: the write fails once and the player is told
// that no save could be made; nothing was damaged, so no damaged-data message, and the
// defaults stay. A later save fails the same way, with no old save to keep.
TEST(SaveImage, FirstStartWithoutAWritableFolder) {
  SaveFolder folder;
  std::filesystem::create_directory(std::string(kFile) + ".tmp");
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(folder.store.load());
  const std::string out = CapturedStdout();
  // The line of the failure starts a line of its own.
  EXPECT_EQ(out, std::string("\n################################### FIRST START\n") +
                     SaveData::writeFailedLine(std::string(kFile) + ".tmp", EISDIR, false));
  EXPECT_FALSE(std::filesystem::exists(kFile));
  EXPECT_EQ(status.calls, (std::vector<std::string>{
                              "show creating menu_creatingSave", "sleep 480", "hide creating",
                              "show notcreated menu_saveNotCreated", "hide notcreated",
                              "ask Data/data_menu/menu_chooseProfile"}));
  EXPECT_EQ(folder.store.encodeImage(), GoldenFirstStartImage());

  status.calls.clear();
  folder.store.createProfile(1, L"Nobody");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(folder.store.save());
  EXPECT_EQ(CapturedStdout(), SaveData::writeFailedLine(std::string(kFile) + ".tmp", EISDIR, false));
  EXPECT_EQ(status.calls.front(), "show notcreated menu_saveNotCreated");
  EXPECT_TRUE(folder.store.isProfileUsed(1));
}

// What stands at the image's name cannot be read, and every set-aside name is taken: it is
// left where it is, and the player is told so, not that the data were reset. No save
// writes while it stands (the write's rename would replace it), each saying so on
// standard output only; once it is moved away, or a set-aside name comes free, the data
// in memory reach the disk.
TEST(SaveImage, AnImageThatCanNeitherBeReadNorSetAsideIsNeverReplaced) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a folder", [] { fs::create_directory(kFile); }},
      {"a link to a folder",
       [] {
         fs::create_directory("elsewhere");
         fs::create_directory_symlink("elsewhere", kFile);
       }},
  };
  const std::string lastKept = std::string(kFile) + ".bad.100";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveFolder folder;
    oztest::WriteBytes(std::string(kFile) + ".bad", {1});
    for (int n = 2; n <= Oz3::kMaxSetAsideBackupSaves; ++n)
      oztest::WriteBytes(std::string(kFile) + ".bad." + std::to_string(n), {static_cast<uint8_t>(n)});
    c.make();
    const auto standing = [] {
      const fs::file_status status = fs::symlink_status(kFile);
      return std::make_pair(status.type(), fs::is_symlink(status) ? fs::read_symlink(kFile) : fs::path());
    };
    const auto before = standing();
    RecordingStatus status;
    folder.store.setStatusSink(&status);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(folder.store.load());
    EXPECT_EQ(CapturedStdout(), SaveData::kNotSetAsideLine);
    EXPECT_EQ(status.calls, (std::vector<std::string>{"show unusable menu_saveUnusable",
                                                      "hide unusable",
                                                      "ask Data/data_menu/menu_chooseProfile"}));
    EXPECT_TRUE(folder.store.unusableImageStands());
    EXPECT_EQ(folder.store.encodeImage(), GoldenFirstStartImage());

    // Played on: the saves write nothing and show nothing.
    for (int save = 0; save < 2; ++save) {
      status.calls.clear();
      folder.store.createProfile(1 + save, L"Player");
      testing::internal::CaptureStdout();
      EXPECT_TRUE(folder.store.save());
      EXPECT_EQ(CapturedStdout(), SaveData::kNotWrittenLine);
      EXPECT_TRUE(status.calls.empty());
      EXPECT_FALSE(folder.store.lastSaveWritten());
      EXPECT_TRUE(folder.store.dirty());
      EXPECT_EQ(standing(), before);
      EXPECT_FALSE(fs::exists(fs::symlink_status(std::string(kFile) + ".tmp")));
      EXPECT_EQ(oztest::ReadBytes(lastKept), std::vector<uint8_t>{100});
    }
    EXPECT_TRUE(folder.store.isProfileUsed(2));

    // A set-aside name comes free: the next save keeps what stands there under it and
    // writes the data in memory.
    fs::remove(std::string(kFile) + ".bad.57");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(folder.store.save());
    EXPECT_EQ(CapturedStdout(), SaveData::setAsideLine(std::string(kFile) + ".bad.57"));
    EXPECT_TRUE(folder.store.lastSaveWritten());
    EXPECT_FALSE(folder.store.unusableImageStands());
    const fs::file_status kept = fs::symlink_status(std::string(kFile) + ".bad.57");
    EXPECT_EQ(kept.type(), before.first);
    ASSERT_EQ(FileBytes().size(), SaveData::kImageSize);
    SaveData reread;
    reread.decodeImage(FileBytes());
    EXPECT_TRUE(reread.isProfileUsed(1));
    EXPECT_TRUE(reread.isProfileUsed(2));
  }

  // Moved away by the player: the next save writes a fresh image in its place.
  SaveFolder folder;
  for (int n = 1; n <= Oz3::kMaxSetAsideBackupSaves; ++n)
    oztest::WriteBytes(std::string(kFile) + ".bad" + (n > 1 ? "." + std::to_string(n) : ""), {1});
  fs::create_directory(kFile);
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(folder.store.load());
  CapturedStdout();
  folder.store.createProfile(3, L"Later");
  fs::rename(kFile, "moved away");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(folder.store.save());
  EXPECT_EQ(CapturedStdout(), "");
  EXPECT_TRUE(folder.store.lastSaveWritten());
  EXPECT_TRUE(folder.store.isProfileUsed(3));
  EXPECT_EQ(FileBytes().size(), SaveData::kImageSize);
}

// Another copy of the game holds the folder's save (here an open of the folder of this
// process's own, which the lock tells apart): the store says so, waits for a click and ends
// the program, and neither load nor save writes a byte.
TEST(SaveImage, ASaveHeldByAnotherCopyIsNeitherReadNorWritten) {
  SaveFolder folder;
  const std::vector<uint8_t> theirs = tools::SaveImageBytes(tools::FullSaveContent());
  oztest::WriteBytes(kFile, theirs);
  const Oz3::PathLock other(".");
  ASSERT_EQ(other.state(), Oz3::PathLock::State::kHeld);
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(folder.store.load());
  EXPECT_EQ(CapturedStdout(), SaveData::kInUseLine);
  const std::vector<std::string> refused = {"show noaccess menu_dataNoAcces", "hide noaccess",
                                            "end"};
  EXPECT_EQ(status.calls, refused);
  for (int slot = 1; slot <= 5; ++slot) EXPECT_FALSE(folder.store.isProfileUsed(slot));

  status.calls.clear();
  folder.store.createProfile(4, L"Bravo");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(folder.store.save());
  EXPECT_EQ(CapturedStdout(), SaveData::kInUseLine);
  EXPECT_EQ(status.calls, refused);
  EXPECT_FALSE(folder.store.lastSaveWritten());
  EXPECT_EQ(FileBytes(), theirs);
  EXPECT_FALSE(std::filesystem::exists(std::string(kFile) + ".tmp"));
}

// A save kept on another disk through a link at its name: read through it, and every save
// replaces the file it leads to; the link stays a link.
TEST(SaveImage, ASaveKeptThroughALinkIsReadAndWrittenWhereItLeads) {
  namespace fs = std::filesystem;
  SaveFolder folder;
  fs::create_directory("disk");
  const std::vector<uint8_t> theirs = tools::SaveImageBytes(tools::FullSaveContent());
  oztest::WriteBytes("disk/kept.dat", theirs);
  fs::create_symlink("disk/kept.dat", kFile);
  RecordingStatus status;
  folder.store.setStatusSink(&status);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(folder.store.load());
  EXPECT_EQ(CapturedStdout(), "");
  EXPECT_TRUE(status.calls.empty());
  SaveData expected;
  expected.decodeImage(theirs);
  EXPECT_EQ(folder.store.encodeImage(), expected.encodeImage());

  for (const wchar_t* name : {L"Zed", L"Yves"}) {
    folder.store.deleteProfile(5);
    folder.store.createProfile(5, name);
    EXPECT_TRUE(folder.store.save());
    EXPECT_TRUE(folder.store.lastSaveWritten());
    ASSERT_TRUE(fs::is_symlink(kFile));
    EXPECT_EQ(fs::read_symlink(kFile), "disk/kept.dat");
    SaveData reread;
    ASSERT_TRUE(reread.decodeImage(oztest::ReadBytes("disk/kept.dat")));
    ProfileRecord p;
    reread.getProfile(5, p);
    EXPECT_EQ(p.name, name);
  }
  EXPECT_TRUE(status.calls.empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(std::string(kFile) + ".tmp")));
  EXPECT_FALSE(fs::exists(fs::symlink_status("disk/kept.dat.tmp")));
}

// A link at the image's name that leads nowhere (its disk not there, or a loop) is no
// damaged save: the player is told that it cannot be reached and plays on; it is not moved
// aside, and nothing is written while it leads nowhere, each save saying so on standard
// output only. Once it leads to a file again, the next save writes there.
TEST(SaveImage, ALinkThatLeadsNowhereIsNeitherMovedNorWrittenInThatRun) {
  namespace fs = std::filesystem;
  const struct Case {
    const char* what;
    std::string link;
    std::string unreached;
    int error;
  } cases[] = {
      {"a disk that is not there", "disk/kept.dat", "disk/kept.dat", ENOENT},
      {"a link to itself", kFile, kFile, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveFolder folder;
    fs::create_symlink(c.link, kFile);
    RecordingStatus status;
    folder.store.setStatusSink(&status);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(folder.store.load());
    EXPECT_EQ(CapturedStdout(), SaveData::unreachableLine(c.unreached, c.error));
    EXPECT_EQ(status.calls, (std::vector<std::string>{"show unreachable menu_saveUnreachable",
                                                      "hide unreachable",
                                                      "ask Data/data_menu/menu_chooseProfile"}));
    EXPECT_TRUE(folder.store.unreachableImageStands());
    EXPECT_EQ(folder.store.encodeImage(), GoldenFirstStartImage());
    const auto onlyTheLink = [&] {
      size_t entries = 0;
      for (const auto& entry : fs::directory_iterator(".")) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), kFile);
      }
      EXPECT_EQ(entries, 1u);
      EXPECT_EQ(fs::read_symlink(kFile), c.link);
    };
    onlyTheLink();

    for (int save = 1; save <= 2; ++save) {
      status.calls.clear();
      folder.store.createProfile(save, L"Player");
      testing::internal::CaptureStdout();
      EXPECT_TRUE(folder.store.save());
      EXPECT_EQ(CapturedStdout(), SaveData::notReachedLine(c.unreached));
      EXPECT_TRUE(status.calls.empty());
      EXPECT_FALSE(folder.store.lastSaveWritten());
      EXPECT_TRUE(folder.store.dirty());
      onlyTheLink();
    }
    if (c.error != ENOENT) continue;

    // The disk is back with the player's save, which this run never read: it is not
    // written over, and the next start reads it.
    fs::create_directory("disk");
    oztest::WriteBytes("disk/kept.dat", {7});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(folder.store.save());
    EXPECT_EQ(CapturedStdout(), SaveData::notReachedLine(c.unreached));
    EXPECT_FALSE(folder.store.lastSaveWritten());
    EXPECT_TRUE(folder.store.unreachableImageStands());
    EXPECT_EQ(fs::read_symlink(kFile), c.link);
    EXPECT_EQ(oztest::ReadBytes("disk/kept.dat"), std::vector<uint8_t>{7});
  }
}

// A folder where no lock at all can be taken (the player may search it only, or a folder
// stands at the lock file's name in one it may not list): this copy cannot tell whether
// another plays there, so it says so, waits for a click and ends, writing nothing.
TEST(SaveImage, AFolderThatTakesNoLockIsNeitherReadNorWritten) {
  namespace fs = std::filesystem;
  const struct {
    fs::perms mode;
    bool folderAtLockName;
    int error;
  } cases[] = {{fs::perms(0111), false, EACCES}, {fs::perms(0333), true, EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const fs::perms mode = c.mode;
    const int error = c.error;
    oztest::TempDir dir;
    if (c.folderAtLockName) fs::create_directory(dir.path() / Oz3::kBackupSaveLockFileName);
    const std::string wrong = oztest::AsPlayer(dir.path().string(), [&](std::string& wrong) {
      SaveData store;
      testing::internal::CaptureStdout();
      store.init();
      fs::permissions(".", mode);
      RecordingStatus status;
      store.setStatusSink(&status);
      const bool stayed = store.load();
      store.createProfile(1, L"Carol");
      const bool saved = store.save();
      fs::permissions(".", fs::perms(0755));
      const std::string out = CapturedStdout();
      const std::vector<std::string> refused = {"show nolock menu_folderNoLock", "hide nolock",
                                                "end"};
      if (stayed || saved) wrong += "went on; ";
      if (status.calls.size() != 6 || std::vector<std::string>(status.calls.begin(),
                                                               status.calls.begin() + 3) != refused)
        wrong += "calls; ";
      if (out.find(SaveData::noLockLine(error)) == std::string::npos) wrong += "line: " + out;
      if (out.find("FIRST START") != std::string::npos) wrong += "read; ";
      std::error_code ec;
      if (fs::exists(kFile, ec) || fs::exists(std::string(kFile) + ".tmp", ec)) wrong += "wrote; ";
    });
    EXPECT_EQ(wrong, "");
  }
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
