// The save image "Oz3_Backup_Save.dat" written from a plain description, for test fixtures
// and fuzz seeds: 5 profiles of 1036 bytes, 30 high scores of 26, 5 snapshots of 8204,
// little-endian. Names are given as the UTF-16 units the image stores.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

constexpr size_t kSaveImageSize = 46980;
constexpr size_t kSaveProfileOffset = 0, kSaveProfileSize = 1036;
constexpr size_t kSaveHighScoreOffset = 5180, kSaveHighScoreSize = 26;
constexpr size_t kSaveSnapshotOffset = 5960, kSaveSnapshotSize = 8204;

struct SaveImageProfile {
  std::u16string name;  // the first 10 units are written
  int8_t previewWorld = 0;
  uint8_t previewMap = 0;
  int8_t levelWorld = 0;
  uint8_t levelMap = 0;
  int32_t levelScore = -1;
  int32_t levelLives = -1;
  std::vector<int8_t> mapResults;  // up to 1004 entries, the rest 0
};

struct SaveImageHighScore {
  std::u16string name;
  int32_t score = -1;
  uint16_t level = 0;  // world | map << 8
};

struct SaveImageSnapshot {
  uint32_t count = 0;          // written as given, even above 2048
  std::vector<uint32_t> ids;   // up to 2048 entries, the rest 0
  uint32_t score = 0;
  uint32_t valid = 0;
};

struct SaveImageContent {
  std::array<SaveImageProfile, 5> profiles;
  std::array<SaveImageHighScore, 30> highScores;
  std::array<SaveImageSnapshot, 5> snapshots;
};

std::vector<uint8_t> SaveImageBytes(const SaveImageContent& content);
bool WriteSaveImage(const std::string& path, const SaveImageContent& content);

// What a first start writes: every slot empty (score and lives -1), no snapshot.
SaveImageContent FirstStartSaveContent();
// Every slot in use, as a game could have written it: names of 10 units (accents among
// them), results, full snapshots, the scores in order.
SaveImageContent FullSaveContent();

// The fuzz seeds of the image decoder: a first start and a full image.
std::vector<std::pair<std::string, std::vector<uint8_t>>> SaveImageFuzzSeeds();

}  // namespace tools
