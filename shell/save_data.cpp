#include "shell/save_data.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/backup_save.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/process.h"

static_assert(sizeof(LevelModeSnapshot) == SaveData::kSnapshotSize);
static_assert(SaveData::kImageSize == 46980);

namespace {

void putU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

const char* textKey(SaveStatusKind kind) {
  switch (kind) {
    case SaveStatusKind::kCorruptedData: return "menu_dataCorrupted";
    case SaveStatusKind::kCreatingSave: return "menu_creatingSave";
    case SaveStatusKind::kSaveFailed: return "menu_saveFailed";
    case SaveStatusKind::kSaveNotCreated: return "menu_saveNotCreated";
    case SaveStatusKind::kSaveUnusable: return "menu_saveUnusable";
    case SaveStatusKind::kDataSetAside: return "menu_dataSetAside";
    case SaveStatusKind::kSaveUnreachable: return "menu_saveUnreachable";
    case SaveStatusKind::kNoLock: return "menu_folderNoLock";
    case SaveStatusKind::kNoAccess: break;
  }
  return "menu_dataNoAcces";
}

// The first-start line has no line end of its own: the next line the store prints starts
// on a line of its own all the same.
bool gLineOpen = false;

void say(const std::string& line) {
  if (gLineOpen) std::fputc('\n', stdout);
  gLineOpen = false;
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

void emptyProfile(ProfileRecord& r) { r = ProfileRecord(); }

bool validSlot(int slot, size_t count) { return slot >= 1 && static_cast<size_t>(slot) <= count; }

// What the name box can have typed: codes 32 to 255 (a pair of surrogates has become one
// character by now and is one stand-in).
void boundName(std::wstring& name) {
  for (wchar_t& c : name)
    if (c < 32 || c > 255) c = SaveData::kNameStandIn;
}

void boundPair(int8_t& world, uint8_t& map) {
  if (isPlayableMap(world, map)) return;
  world = 1;
  map = 1;
}

void boundProfile(ProfileRecord& r) {
  boundName(r.name);
  boundPair(r.previewWorld, r.previewMap);
  boundPair(r.levelWorld, r.levelMap);
  r.levelScore = std::clamp(r.levelScore, 0, SaveData::kMaxStoredScore);
  if (r.levelLives < 1) r.levelLives = SaveData::kStartLives;
  r.levelLives = std::min(r.levelLives, SaveData::kMaxStoredLives);
  // The game writes 3 for a completed map and nothing else.
  for (int8_t& result : r.mapResults)
    if (result != 3) result = 0;
}

// False when the entry is none the game could have made: it never enters a score of 0.
bool boundHighScore(HighScoreRecord& r) {
  if (r.score <= 0) {
    r.score = -1;
    return false;
  }
  r.score = std::min(r.score, SaveData::kMaxStoredScore);
  boundName(r.name);
  int8_t world = r.world();
  uint8_t map = r.map();
  boundPair(world, map);
  r.level = HighScoreRecord::packLevel(world, map);
  return true;
}

void boundSnapshot(LevelModeSnapshot& s) {
  // The count indexes the table: never more than it holds.
  s.count = std::min(s.count, LevelModeSnapshot::kMaxIds);
  s.score = std::min(s.score, static_cast<uint32_t>(SaveData::kMaxStoredScore));
  s.valid = s.valid != 0 ? 1 : 0;
}

}  // namespace

bool isPlayableMap(int world, int map) {
  if (world < 1 || world > 4 || map < 1) return false;
  return map <= 250 || (world == 4 && map == 251);
}

int8_t ProfileRecord::getMapResult(int world, int map) const {
  if (world < 1 || world > kWorlds || map < 1 || map > kMapsPerWorld) return 0;
  return mapResults[static_cast<size_t>((world - 1) * kMapsPerWorld + (map - 1))];
}

void ProfileRecord::setMapResult(int world, int map, int8_t value) {
  if (world < 1 || world > kWorlds || map < 1 || map > kMapsPerWorld) return;
  mapResults[static_cast<size_t>((world - 1) * kMapsPerWorld + (map - 1))] = value;
}

MapPair ProfileRecord::levelPair() const {
  if (!isPlayableMap(levelWorld, levelMap)) return {};
  return {levelWorld, levelMap};
}

MapPair ProfileRecord::previewPair() const {
  if (!isPlayableMap(previewWorld, previewMap)) return {};
  return {previewWorld, previewMap};
}

int64_t SaveStatusSink::milliseconds() { return Oz3::GetMilliseconds(); }
void SaveStatusSink::sleep(uint32_t milliseconds) { Oz3::Sleep(milliseconds); }
void SaveStatusSink::endProgram() { Oz3::Exit(Oz3::kExitFolderInUse); }

std::string SaveData::writeFailedLine(const std::string& name, int error, bool earlierKept) {
  return std::string(kWriteFailedLine) + name + " could not be written (" + std::strerror(error) +
         "); " + (earlierKept ? "the old save is kept\n" : "there is no save\n");
}

std::string SaveData::unreachableLine(const std::string& target, int error) {
  return std::string("SAVE UNREACHABLE: Oz3_Backup_Save.dat leads to ") + target +
         ", which cannot be reached (" + std::strerror(error) +
         "); it is left as it is, and nothing of this run is saved: start again once it can "
         "be reached\n";
}

std::string SaveData::notReachedLine(const std::string& target) {
  return std::string("SAVE NOT WRITTEN: Oz3_Backup_Save.dat leads to ") + target +
         ", which this run could not read at its start; nothing of this run is written over "
         "it\n";
}

std::string SaveData::noLockLine(int error) {
  return std::string("SAVE NOT LOCKED: this folder cannot be locked against another copy of "
                     "the game (") +
         std::strerror(error) + "); this copy ends without saving\n";
}

std::string SaveData::setAsideLine(const std::string& keptAs) {
  return "SAVE UNUSABLE: Oz3_Backup_Save.dat could not be read, it is kept as " + keptAs + "\n";
}

void encodeSaveName(const std::wstring& name, uint8_t* out) {
  std::memset(out, 0, SaveData::kNameUnits * 2);
  size_t units = 0;
  for (wchar_t wc : name) {
    uint32_t c = static_cast<uint32_t>(wc);
    if (c > 0xFFFF && c <= 0x10FFFF) {
      if (units + 2 > SaveData::kNameUnits) break;
      c -= 0x10000;
      putU16(out + 2 * units++, static_cast<uint16_t>(0xD800 | (c >> 10)));
      putU16(out + 2 * units++, static_cast<uint16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      if (units == SaveData::kNameUnits) break;
      // Beyond Unicode nothing fits a unit; a replacement character keeps the place.
      putU16(out + 2 * units++, static_cast<uint16_t>(c > 0xFFFF ? 0xFFFD : c));
    }
  }
}

std::wstring decodeSaveName(const uint8_t* in) {
  std::wstring name;
  for (size_t i = 0; i < SaveData::kNameUnits; ++i) {
    uint16_t u = getU16(in + 2 * i);
    if (u == 0) break;
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < SaveData::kNameUnits) {
      uint16_t low = getU16(in + 2 * (i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        name.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        ++i;
        continue;
      }
    }
    // A lone surrogate is kept as its unit, so the name writes back as it was read.
    name.push_back(static_cast<wchar_t>(u));
  }
  return name;
}

SaveData& SaveData::instance() {
  static SaveData store;
  return store;
}

void SaveData::reset() {
  profiles_.resize(kProfileCount);
  for (ProfileSlot& slot : profiles_) {
    slot.used = false;
    emptyProfile(slot.record);
  }
  highScores_.resize(kHighScoreCount);
  for (HighScoreSlot& slot : highScores_) slot = HighScoreSlot();
  snapshots_.resize(kSnapshotCount);
  for (SnapshotSlot& slot : snapshots_) {
    slot.used = true;
    slot.snapshot.valid = 0;
  }
}

void SaveData::init() {
  reset();
  dirty_ = false;
  imageSize_ = static_cast<int32_t>(kImageSize);
  std::printf("SAVE SIZE = %d B\n", imageSize_);
  std::printf("profile size: %d\n", static_cast<int>(kProfileSize));
  std::printf("hs size: %d\n", static_cast<int>(kHighScoreSize));
  std::printf("state snapshot: %d\n", static_cast<int>(kSnapshotCount * kSnapshotSize));
  std::printf("profiles: %d\n", static_cast<int>(kProfileCount * kProfileSize));
  std::printf("hs: %d\n", static_cast<int>(kHighScoreCount * kHighScoreSize));
  std::fflush(stdout);
  Oz3::SetBackupSaveSize(static_cast<uint32_t>(kImageSize));
  status_ = nullptr;
}

void SaveData::encode(std::span<uint8_t, kImageSize> image) const {
  std::fill(image.begin(), image.end(), uint8_t(0));
  for (size_t i = 0; i < profiles_.size() && i < kProfileCount; ++i) {
    const ProfileRecord& r = profiles_[i].record;
    uint8_t* p = image.data() + kProfilesOffset + i * kProfileSize;
    encodeSaveName(r.name, p);
    p[20] = static_cast<uint8_t>(r.previewWorld);
    p[21] = r.previewMap;
    p[22] = static_cast<uint8_t>(r.levelWorld);
    p[23] = r.levelMap;
    putU32(p + 24, static_cast<uint32_t>(r.levelScore));
    putU32(p + 28, static_cast<uint32_t>(r.levelLives));
    std::memcpy(p + 32, r.mapResults.data(), ProfileRecord::kResultCount);
  }
  for (size_t i = 0; i < highScores_.size() && i < kHighScoreCount; ++i) {
    const HighScoreRecord& r = highScores_[i].record;
    uint8_t* p = image.data() + kHighScoresOffset + i * kHighScoreSize;
    encodeSaveName(r.name, p);
    putU32(p + 20, static_cast<uint32_t>(r.score));
    putU16(p + 24, r.level);
  }
  for (size_t i = 0; i < snapshots_.size() && i < kSnapshotCount; ++i) {
    const LevelModeSnapshot& s = snapshots_[i].snapshot;
    uint8_t* p = image.data() + kSnapshotsOffset + i * kSnapshotSize;
    putU32(p, s.count);
    for (size_t k = 0; k < LevelModeSnapshot::kMaxIds; ++k) putU32(p + 4 + 4 * k, s.ids[k]);
    putU32(p + 8196, s.score);
    putU32(p + 8200, s.valid);
  }
}

void SaveData::decode(std::span<const uint8_t, kImageSize> image) {
  profiles_.resize(kProfileCount);
  for (size_t i = 0; i < kProfileCount; ++i) {
    ProfileRecord& r = profiles_[i].record;
    const uint8_t* p = image.data() + kProfilesOffset + i * kProfileSize;
    r.name = decodeSaveName(p);
    r.previewWorld = static_cast<int8_t>(p[20]);
    r.previewMap = p[21];
    r.levelWorld = static_cast<int8_t>(p[22]);
    r.levelMap = p[23];
    r.levelScore = static_cast<int32_t>(getU32(p + 24));
    r.levelLives = static_cast<int32_t>(getU32(p + 28));
    std::memcpy(r.mapResults.data(), p + 32, ProfileRecord::kResultCount);
    profiles_[i].used = !r.name.empty();
    if (profiles_[i].used) boundProfile(r);
  }
  highScores_.resize(kHighScoreCount);
  for (size_t i = 0; i < kHighScoreCount; ++i) {
    HighScoreRecord& r = highScores_[i].record;
    const uint8_t* p = image.data() + kHighScoresOffset + i * kHighScoreSize;
    r.name = decodeSaveName(p);
    r.score = static_cast<int32_t>(getU32(p + 20));
    r.level = getU16(p + 24);
    highScores_[i].used = r.score != -1 && boundHighScore(r);
  }
  snapshots_.resize(kSnapshotCount);
  for (size_t i = 0; i < kSnapshotCount; ++i) {
    LevelModeSnapshot& s = snapshots_[i].snapshot;
    const uint8_t* p = image.data() + kSnapshotsOffset + i * kSnapshotSize;
    s.count = getU32(p);
    for (size_t k = 0; k < LevelModeSnapshot::kMaxIds; ++k) s.ids[k] = getU32(p + 4 + 4 * k);
    s.score = getU32(p + 8196);
    s.valid = getU32(p + 8200);
    boundSnapshot(s);
    snapshots_[i].used = true;
  }
}

std::vector<uint8_t> SaveData::encodeImage() const {
  std::vector<uint8_t> image(kImageSize);
  encode(std::span<uint8_t, kImageSize>(image.data(), kImageSize));
  return image;
}

bool SaveData::decodeImage(std::span<const uint8_t> bytes) {
  if (bytes.size() >= kImageSize) {
    decode(bytes.first<kImageSize>());
    return true;
  }
  std::vector<uint8_t> image(kImageSize);
  std::copy(bytes.begin(), bytes.end(), image.begin());
  decode(std::span<const uint8_t, kImageSize>(image.data(), kImageSize));
  return false;
}

bool SaveData::readImage(std::vector<uint8_t>& image) {
  // What a short file does not reach stays zero.
  std::fill(image.begin(), image.end(), uint8_t(0));
  return Oz3::ReadBackupSave(image.data());
}

bool SaveData::setAside(const char* notKeptLine, std::string* keptAs) {
  std::string name;
  const Oz3::SetAside result = Oz3::SetBackupSaveAside(&name);
  if (result == Oz3::SetAside::kNothingThere) return true;
  const bool kept = result == Oz3::SetAside::kKept;
  say(kept ? setAsideLine(name) : notKeptLine);
  if (kept && keptAs) *keptAs = name;
  return kept;
}

std::string SaveData::screenPath() const { return status_ ? status_->currentScreenPath() : ""; }

void SaveData::showStatus(SaveStatusKind kind, bool show, const std::string& fileName) {
  if (!status_) return;
  if (show) {
    statusShown_ = true;
    status_->showStatus(kind, textKey(kind), fileName);
    if (kind == SaveStatusKind::kCreatingSave) statusShownAt_ = status_->milliseconds();
    return;
  }
  if (kind == SaveStatusKind::kCreatingSave) {
    const int64_t elapsed = status_->milliseconds() - statusShownAt_;
    if (elapsed >= 0 && elapsed < kCreatingSaveMinMs)
      status_->sleep(static_cast<uint32_t>(kCreatingSaveMinMs - elapsed));
  }
  status_->hideStatus(kind);
}

bool SaveData::writeImage(const std::vector<uint8_t>& image) {
  std::string failed;
  if (Oz3::WriteBackupSave(image.data(), &failed)) {
    imageOnDisk_ = true;
    Oz3::gDebug << "Udalo sie zapisac" << Oz3::kDebugLineEnd;
    return true;
  }
  const int why = errno;
  Oz3::gDebug << "Nie udalo sie zapisac" << Oz3::kDebugLineEnd;
  say(writeFailedLine(failed, why, imageOnDisk_));
  return false;
}

void SaveData::showWriteFailed() {
  const SaveStatusKind kind =
      imageOnDisk_ ? SaveStatusKind::kSaveFailed : SaveStatusKind::kSaveNotCreated;
  showStatus(kind, true);
  showStatus(kind, false);
}

void SaveData::refuseInUse(bool noLock, int error) {
  say(noLock ? noLockLine(error) : kInUseLine);
  const SaveStatusKind kind = noLock ? SaveStatusKind::kNoLock : SaveStatusKind::kNoAccess;
  showStatus(kind, true);
  showStatus(kind, false);
  // Nothing of this copy's may reach the other's save: it does not play on.
  if (status_) status_->endProgram();
}

void SaveData::showUnusable() {
  unusableImageStands_ = true;
  showStatus(SaveStatusKind::kSaveUnusable, true);
  showStatus(SaveStatusKind::kSaveUnusable, false);
}

void SaveData::showUnreachable(const std::string& target, int error) {
  unreachableImageStands_ = true;
  unreachableTarget_ = target;
  say(unreachableLine(target, error));
  showStatus(SaveStatusKind::kSaveUnreachable, true);
  showStatus(SaveStatusKind::kSaveUnreachable, false);
}

bool SaveData::writeNewImage(std::vector<uint8_t>& image) {
  encode(std::span<uint8_t, kImageSize>(image.data(), kImageSize));
  showStatus(SaveStatusKind::kCreatingSave, true);
  const bool written = writeImage(image);
  showStatus(SaveStatusKind::kCreatingSave, false);
  return written;
}

bool SaveData::endOnStatusScreen(const std::string& before, bool untilShown) {
  const bool moved = statusShown_ || screenPath() != before;
  statusShown_ = false;
  if (moved && status_) status_->leaveStatus(kStatusReturnScreen, untilShown);
  return moved;
}

bool SaveData::load() {
  statusShown_ = false;
  int lockError = 0;
  const Oz3::FolderHold hold = Oz3::HoldBackupSaveFolder(&lockError);
  if (hold != Oz3::FolderHold::kHeld) {
    refuseInUse(hold == Oz3::FolderHold::kNoLock, lockError);
    return false;
  }
  reset();
  const std::string before = screenPath();
  const bool first = Oz3::IsFirstStart();
  gLineOpen = false;
  if (first) {
    std::fputs(("\n" + std::string(35, '#') + " FIRST START").c_str(), stdout);
    std::fflush(stdout);
    gLineOpen = true;
  }
  std::vector<uint8_t> image(kImageSize);
  imageOnDisk_ = false;
  unusableImageStands_ = false;
  unreachableImageStands_ = false;
  // The logo's switch to the main menu follows the load: a message's request for the
  // profile choice is only asked for, and replaced by it.
  constexpr bool kUntilShown = false;
  // Something that does not open may still stand there; it is not written over, and what
  // cannot be moved aside stays as it is.
  bool nameFree = !first || setAside();
  if (first && nameFree && !writeNewImage(image)) {
    // No image, and none can be made: nothing was damaged, and there is nothing to read.
    showWriteFailed();
    Oz3::gDebug << "Nie udalo sie odczytac" << Oz3::kDebugLineEnd;
    return !endOnStatusScreen(before, kUntilShown);
  }
  bool read = readImage(image);
  std::string unreached;
  int unreachedWhy = 0;
  if (!read && !first && Oz3::IsBackupSaveUnreachable(&unreached, &unreachedWhy)) {
    // A save kept elsewhere whose disk is not there: not damaged, and not ours to move.
    showUnreachable(unreached, unreachedWhy);
  } else if (!read) {
    // After a first start the file is the one just written, or none.
    std::string keptAs;
    if (!first) nameFree = setAside(kNotSetAsideLine, &keptAs);
    if (!nameFree) {
      // Nothing was reset over it: the player is told what stands there and why nothing
      // will be kept.
      showUnusable();
    } else {
      // The player is told where the old file went, when it went anywhere.
      const SaveStatusKind kind =
          keptAs.empty() ? SaveStatusKind::kCorruptedData : SaveStatusKind::kDataSetAside;
      showStatus(kind, true, keptAs);
      showStatus(kind, false);
      if (writeNewImage(image))
        read = readImage(image);
      else
        showWriteFailed();
    }
  }
  imageOnDisk_ = imageOnDisk_ || read;
  if (read) {
    decode(std::span<const uint8_t, kImageSize>(image.data(), kImageSize));
    Oz3::gDebug << "Udalo sie odczytac" << Oz3::kDebugLineEnd;
  } else {
    // The defaults of reset stay.
    Oz3::gDebug << "Nie udalo sie odczytac" << Oz3::kDebugLineEnd;
  }
  return !endOnStatusScreen(before, kUntilShown);
}

bool SaveData::save() {
  dirty_ = false;
  statusShown_ = false;
  const std::string before = screenPath();
  int lockError = 0;
  const Oz3::FolderHold hold = Oz3::HoldBackupSaveFolder(&lockError);
  if (hold != Oz3::FolderHold::kHeld) {
    dirty_ = true;
    lastSaveWritten_ = false;
    refuseInUse(hold == Oz3::FolderHold::kNoLock, lockError);
    return false;
  }
  if (unreachableImageStands_) {
    // Told at the load. Should the disk come back, the file it brings is the player's save,
    // which this run never read: writing this run's data over it would lose it, so it is
    // left for the next start.
    say(notReachedLine(unreachableTarget_));
    dirty_ = true;
    lastSaveWritten_ = false;
    return true;
  }
  if (unusableImageStands_) {
    // The write's rename would replace what stands there. The player was told when it was
    // found; each save says so on standard output only. Moved away, or aside now that a
    // name has come free, it no longer stops the write.
    if (!setAside(kNotWrittenLine)) {
      dirty_ = true;
      lastSaveWritten_ = false;
      return true;
    }
    unusableImageStands_ = false;
  }
  const std::vector<uint8_t> image = encodeImage();
  lastSaveWritten_ = writeImage(image);
  // Nothing reached the disk: the player's data stay in memory, the old file on disk, and
  // the player is told.
  if (!lastSaveWritten_) {
    dirty_ = true;
    showWriteFailed();
  }
  if (endOnStatusScreen(before, true)) return false;
  if (!lastSaveWritten_) return true;
  // The read-back: memory then holds what the image holds (a name cut to 10 units). Should
  // the fresh file not read, memory keeps the data just written rather than defaults.
  std::vector<uint8_t> back(kImageSize);
  if (readImage(back)) {
    decode(std::span<const uint8_t, kImageSize>(back.data(), kImageSize));
    Oz3::gDebug << "Udalo sie odczytac" << Oz3::kDebugLineEnd;
  } else {
    Oz3::gDebug << "Nie udalo sie odczytac" << Oz3::kDebugLineEnd;
  }
  return true;
}

bool SaveData::isProfileUsed(int slot) const {
  return validSlot(slot, profiles_.size()) && profiles_[static_cast<size_t>(slot - 1)].used;
}

void SaveData::getProfile(int slot, ProfileRecord& out) const {
  if (!validSlot(slot, profiles_.size())) {
    emptyProfile(out);
    return;
  }
  out = profiles_[static_cast<size_t>(slot - 1)].record;
}

void SaveData::setProfile(int slot, const ProfileRecord& record) {
  if (!validSlot(slot, profiles_.size())) return;
  ProfileRecord& stored = profiles_[static_cast<size_t>(slot - 1)].record;
  if (!(stored == record)) dirty_ = true;
  stored = record;
}

void SaveData::createProfile(int slot, const std::wstring& name) {
  if (!validSlot(slot, profiles_.size())) return;
  ProfileSlot& s = profiles_[static_cast<size_t>(slot - 1)];
  emptyProfile(s.record);
  s.used = true;
  s.record.name = name;
  s.record.previewWorld = 1;
  s.record.previewMap = 1;
  s.record.levelWorld = 1;
  s.record.levelMap = 1;
  s.record.levelScore = 0;
  s.record.levelLives = 3;
  dirty_ = true;
}

void SaveData::deleteProfile(int slot) {
  if (!validSlot(slot, profiles_.size())) return;
  ProfileSlot& s = profiles_[static_cast<size_t>(slot - 1)];
  s.used = false;
  emptyProfile(s.record);
  if (validSlot(slot, snapshots_.size())) {
    SnapshotSlot& snap = snapshots_[static_cast<size_t>(slot - 1)];
    snap.used = true;
    snap.snapshot.valid = 0;
  }
  dirty_ = true;
}

bool SaveData::isHighScoreUsed(int rank) const {
  return validSlot(rank, highScores_.size()) && highScores_[static_cast<size_t>(rank - 1)].used;
}

void SaveData::getHighScore(int rank, HighScoreRecord& out) const {
  if (!validSlot(rank, highScores_.size())) {
    out = HighScoreRecord();
    return;
  }
  out = highScores_[static_cast<size_t>(rank - 1)].record;
}

int SaveData::insertHighScore(const HighScoreRecord& record) {
  const size_t n = highScores_.size();
  size_t at = n;
  for (size_t i = 0; i < n; ++i) {
    // An equal score goes before the older entry.
    if (!highScores_[i].used || highScores_[i].record.score <= record.score) {
      at = i;
      break;
    }
  }
  if (at == n) return 0;
  for (size_t i = n - 1; i > at; --i) highScores_[i] = highScores_[i - 1];
  highScores_[at].used = true;
  highScores_[at].record = record;
  dirty_ = true;
  return static_cast<int>(at + 1);
}

LevelModeSnapshot* SaveData::getSnapshot(int slot) {
  if (!validSlot(slot, snapshots_.size())) return nullptr;
  dirty_ = true;
  return &snapshots_[static_cast<size_t>(slot - 1)].snapshot;
}
