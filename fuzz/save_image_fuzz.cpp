// The save image "Oz3_Backup_Save.dat" as the save store decodes it: any bytes give a
// store whose pairs, results and snapshots stay in range, and which encodes to an image
// that decodes to the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shell/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveData store;
  store.reset();
  if (!store.decodeImage(std::span<const uint8_t>(data, size))) return 0;
  ProfileRecord profile;
  for (int slot = 0; slot <= 6; ++slot) {
    store.getProfile(slot, profile);
    for (MapPair pair : {profile.levelPair(), profile.previewPair()}) {
      if (!isPlayableMap(pair.world, pair.map)) std::abort();
      profile.getMapResult(pair.world, pair.map);
    }
    profile.getMapResult(profile.levelWorld, profile.levelMap);
    if (LevelModeSnapshot* snapshot = store.getSnapshot(slot)) {
      if (snapshot->count > LevelModeSnapshot::kMaxIds) std::abort();
    }
  }
  HighScoreRecord score;
  for (int rank = 0; rank <= 31; ++rank) store.getHighScore(rank, score);
  store.insertHighScore(score);

  SaveData again;
  const std::vector<uint8_t> image = store.encodeImage();
  if (!again.decodeImage(image)) std::abort();
  if (again.encodeImage() != image) std::abort();
  return 0;
}
