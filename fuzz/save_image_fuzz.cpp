// The save image "Oz3_Backup_Save.dat" as the save store decodes it, of any length (what a
// short file lacks is zero): any bytes give a store whose used slots and snapshots hold
// only values the game itself makes, and which encodes to an image that decodes to the
// same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "shell/save_data.h"

namespace {

void CheckName(const std::wstring& name) {
  for (wchar_t c : name)
    if (c < 32 || c > 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveData store;
  store.reset();
  if (store.decodeImage(std::span<const uint8_t>(data, size)) != (size >= SaveData::kImageSize))
    std::abort();
  ProfileRecord profile;
  for (int slot = 0; slot <= 6; ++slot) {
    store.getProfile(slot, profile);
    if (store.isProfileUsed(slot)) {
      CheckName(profile.name);
      if (!isPlayableMap(profile.levelWorld, profile.levelMap)) std::abort();
      if (!isPlayableMap(profile.previewWorld, profile.previewMap)) std::abort();
      if (profile.levelScore < 0 || profile.levelScore > SaveData::kMaxStoredScore) std::abort();
      if (profile.levelLives < 1 || profile.levelLives > SaveData::kMaxStoredLives) std::abort();
      for (int8_t result : profile.mapResults)
        if (result != 0 && result != 3) std::abort();
    }
    for (MapPair pair : {profile.levelPair(), profile.previewPair()}) {
      if (!isPlayableMap(pair.world, pair.map)) std::abort();
      profile.getMapResult(pair.world, pair.map);
    }
    profile.getMapResult(profile.levelWorld, profile.levelMap);
    if (LevelModeSnapshot* snapshot = store.getSnapshot(slot)) {
      if (snapshot->count > LevelModeSnapshot::kMaxIds) std::abort();
      if (snapshot->score > static_cast<uint32_t>(SaveData::kMaxStoredScore)) std::abort();
      if (snapshot->valid > 1) std::abort();
    }
  }
  HighScoreRecord score;
  for (int rank = 0; rank <= 31; ++rank) {
    store.getHighScore(rank, score);
    if (!store.isHighScoreUsed(rank)) continue;
    CheckName(score.name);
    if (score.score < 1 || score.score > SaveData::kMaxStoredScore) std::abort();
    if (!isPlayableMap(score.world(), score.map())) std::abort();
  }
  store.insertHighScore(score);

  SaveData again;
  const std::vector<uint8_t> image = store.encodeImage();
  if (!again.decodeImage(image)) std::abort();
  if (again.encodeImage() != image) std::abort();
  return 0;
}
