// The save store: five player profiles, thirty high scores and one level-mode snapshot per
// profile, kept in memory and in the save image "Oz3_Backup_Save.dat" (46 980 bytes,
// little-endian, no header): 5 profiles of 1036 bytes, 30 high scores of 26 bytes, 5
// snapshots of 8204 bytes. Names are stored as 10 UTF-16 code units, zero-padded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/game_records.h"

// A world and a map; the pairs the screens use as table indices.
struct MapPair {
  int world = 1;
  int map = 1;
  bool operator==(const MapPair&) const = default;
};

// A map that exists: world 1 to 4, map 1 to 250, or 251 in world 4.
bool isPlayableMap(int world, int map);

struct ProfileRecord {
  static constexpr int kWorlds = 4;
  static constexpr int kMapsPerWorld = 251;
  static constexpr size_t kResultCount = kWorlds * kMapsPerWorld;

  std::wstring name;
  int8_t previewWorld = 0;
  uint8_t previewMap = 0;
  int8_t levelWorld = 0;
  uint8_t levelMap = 0;
  int32_t levelScore = -1;
  int32_t levelLives = -1;
  // 0 not completed, 3 completed; entry (world - 1) * 251 + (map - 1).
  std::array<int8_t, kResultCount> mapResults{};

  bool operator==(const ProfileRecord&) const = default;

  // Outside world 1-4 and map 1-251 a read gives 0 and a write changes nothing. Map 251 of
  // worlds 1 to 3 has an entry: the map choice asks for it.
  int8_t getMapResult(int world, int map) const;
  void setMapResult(int world, int map, int8_t value);

  // A pair that names no map gives 1-1 (a record set by hand may hold one; a loaded one
  // never does).
  MapPair levelPair() const;
  MapPair previewPair() const;
};

struct HighScoreRecord {
  std::wstring name;
  int32_t score = -1;  // -1 empty
  uint16_t level = 0;  // world in the low byte, map in the high byte

  bool operator==(const HighScoreRecord&) const = default;

  static uint16_t packLevel(int world, int map) {
    return static_cast<uint16_t>((world & 0xFF) | (map & 0xFF) << 8);
  }
  int8_t world() const { return static_cast<int8_t>(level & 0xFF); }
  uint8_t map() const { return static_cast<uint8_t>(level >> 8); }
};

// The store's two messages; the one shown when another copy of the game holds the save;
// the ones of a write that failed, with an earlier image kept or with none on disk; the
// one of an image that could neither be read nor moved aside, which nothing may replace;
// the one of an image that did not read and is kept under another name; the one of a link
// at the image's name that leads nowhere; and the one of a folder that takes no lock.
enum class SaveStatusKind {
  kCorruptedData, kCreatingSave, kNoAccess, kSaveFailed, kSaveNotCreated, kSaveUnusable,
  kDataSetAside, kSaveUnreachable, kNoLock
};

// What the store asks of the screens while it loads and saves. The shell's screens
// implement it over the GUI manager; tests record the calls.
class SaveStatusSink {
 public:
  virtual ~SaveStatusSink() = default;
  // Folder path of the current screen. A load or save that ends on another screen than it
  // began on tells its caller so (false).
  virtual std::string currentScreenPath() = 0;
  // Closes the newest popup of the current screen and brings up the status screen
  // ("Data/data_menu/menu_saveCommunicate") with the text of textKey in its label "text".
  // Runs update steps (the pointer in pixels, as the main loop passes it) and frames until
  // the screen is fully shown, so the message is seen. A "%s" in the text stands for
  // fileName (the name a damaged image is kept under).
  virtual void showStatus(SaveStatusKind kind, const std::string& textKey,
                          const std::string& fileName = {}) = 0;
  // For every kind but creating save, runs update steps and frames until a pointer button
  // is released.
  virtual void hideStatus(SaveStatusKind kind) = 0;
  // The status screen has no way on of its own: closes the newest popup and goes to
  // screen (the profile screen, whose target 0 leads back to the main menu). With
  // untilShown, runs update steps and frames until that screen is shown; without, only
  // until the status screen has faded out, so that a switch the caller makes next
  // replaces the request before the screen ever shows.
  virtual void leaveStatus(const std::string& screen, bool untilShown) = 0;
  // The creating-save message stays at least 500 ms by this clock.
  virtual int64_t milliseconds();
  virtual void sleep(uint32_t milliseconds);
  // After the message that another copy holds the save: this copy ends, with the status
  // that tells so (Oz3::kExitFolderInUse).
  virtual void endProgram();
};

class SaveData {
 public:
  static constexpr const char* kFileName = "Oz3_Backup_Save.dat";
  static constexpr size_t kProfileCount = 5;
  static constexpr size_t kHighScoreCount = 30;
  static constexpr size_t kSnapshotCount = 5;
  static constexpr size_t kNameUnits = 10;
  static constexpr size_t kProfileSize = 1036;
  static constexpr size_t kHighScoreSize = 26;
  static constexpr size_t kSnapshotSize = 8204;
  static constexpr size_t kProfilesOffset = 0;
  static constexpr size_t kHighScoresOffset = kProfileCount * kProfileSize;  // 5180
  static constexpr size_t kSnapshotsOffset =
      kHighScoresOffset + kHighScoreCount * kHighScoreSize;  // 5960
  static constexpr size_t kImageSize =
      kSnapshotsOffset + kSnapshotCount * kSnapshotSize;  // 46980
  static constexpr uint32_t kCreatingSaveMinMs = 500;
  // What a load lets through of the values the image holds: no more than the game can make
  // of them. A score is at most nine digits, so that a run's score and a map's together
  // stay within an int. A life capsule drops only below five lives and at most two fall at
  // once, so no run holds more than six; one with none left starts again with three, as a
  // lost run does.
  static constexpr int32_t kMaxStoredScore = 999999999;
  static constexpr int32_t kMaxStoredLives = 6;
  static constexpr int32_t kStartLives = 3;
  // Name units outside what the name box takes (codes 32 to 255) read as this.
  static constexpr wchar_t kNameStandIn = L'?';
  // Where the flow goes after a status screen took the place of the caller's screen.
  static constexpr const char* kStatusReturnScreen = "Data/data_menu/menu_chooseProfile";
  // The line on standard output when the image could not be written starts so; then the
  // file the write failed on, the system's reason and whether an earlier image stays
  // (writeFailedLine).
  static constexpr const char* kWriteFailedLine = "SAVE FAILED: ";
  static std::string writeFailedLine(const std::string& name, int error, bool earlierKept);
  // The lines when a fresh image is to take the place of one that could not be used: kept
  // under the name given, or left where it is (and no fresh image written over it).
  static std::string setAsideLine(const std::string& keptAs);
  static constexpr const char* kNotSetAsideLine =
      "SAVE UNUSABLE: Oz3_Backup_Save.dat could not be read, nor moved aside; it is left as "
      "it is, and nothing is saved until it is moved away\n";
  // Each save while such an image stands, in place of the write.
  static constexpr const char* kNotWrittenLine =
      "SAVE NOT WRITTEN: Oz3_Backup_Save.dat could not be read, nor moved aside; nothing is "
      "saved until it is moved away\n";
  // When the image's name is a link that leads nowhere (target, the name not reached): at
  // the load, and at each save while it does.
  static std::string unreachableLine(const std::string& target, int error);
  static std::string notReachedLine(const std::string& target);
  // When no lock at all can be taken on this folder.
  static std::string noLockLine(int error);
  // When another copy of the game holds the save of this folder.
  static constexpr const char* kInUseLine =
      "SAVE IN USE: another copy of the game uses Oz3_Backup_Save.dat in this folder; this "
      "copy ends without saving\n";

  struct ProfileSlot {
    bool used = false;
    ProfileRecord record;
  };
  struct HighScoreSlot {
    bool used = false;
    HighScoreRecord record;
  };
  struct SnapshotSlot {
    bool used = false;
    LevelModeSnapshot snapshot;
  };

  // The process's store, built on the first call with empty vectors.
  static SaveData& instance();

  SaveData() = default;
  SaveData(const SaveData&) = delete;
  SaveData& operator=(const SaveData&) = delete;

  void reset();
  // reset, the size report on standard output, the backup-save size, no status sink.
  void init();

  // The image is kImageSize bytes; encode zeroes it first. Decoding brings every value of a
  // used slot, and every snapshot, into the range the game itself produces (see the
  // bounds above; a pair that names no map becomes 1-1, a result other than 3 is 0, a
  // high score of 0 or below frees its rank). A free profile keeps its bytes: nothing
  // reads them.
  void encode(std::span<uint8_t, kImageSize> image) const;
  void decode(std::span<const uint8_t, kImageSize> image);
  std::vector<uint8_t> encodeImage() const;
  // Decodes bytes of any length as a read of the file takes them: what is missing of the
  // image is zero, bytes after it are ignored. True when the bytes held a whole image.
  bool decodeImage(std::span<const uint8_t> bytes);

  // False when a status screen took the place of the caller's screen; kStatusReturnScreen
  // has then been asked for, not waited for: the logo's switch to the main menu that
  // follows the load replaces it. When another copy holds the save, its message waits for
  // a click and the program ends (the sink's endProgram); nothing is read or written. An
  // image that can neither be read nor moved aside is left where it is, with its message
  // until a click; the defaults are played with, and no save writes until it is gone.
  bool load();
  // Writes the image and reads it back. A failed write keeps the data in memory and the
  // old file, prints its line and shows its message until a click; lastSaveWritten() then
  // answers false. The result is false when the flow moved to another screen. While an
  // unusable image stands at the name (see load), nothing is written and nothing shown
  // but a line on standard output; once it has been moved away, saves write again.
  bool save();
  bool lastSaveWritten() const { return lastSaveWritten_; }
  bool unusableImageStands() const { return unusableImageStands_; }
  bool unreachableImageStands() const { return unreachableImageStands_; }

  bool isProfileUsed(int slot) const;
  void getProfile(int slot, ProfileRecord& out) const;
  void setProfile(int slot, const ProfileRecord& record);
  void createProfile(int slot, const std::wstring& name);
  void deleteProfile(int slot);

  bool isHighScoreUsed(int rank) const;
  void getHighScore(int rank, HighScoreRecord& out) const;
  // The rank 1 to 30 the record took (before an equal score), 0 when it does not enter.
  int insertHighScore(const HighScoreRecord& record);

  // The slot's snapshot for reading and writing (marks the store changed); null outside
  // slots 1 to 5.
  LevelModeSnapshot* getSnapshot(int slot);

  void setStatusSink(SaveStatusSink* sink) { status_ = sink; }
  SaveStatusSink* statusSink() const { return status_; }

  bool dirty() const { return dirty_; }
  int32_t imageSize() const { return imageSize_; }
  const std::vector<ProfileSlot>& profiles() const { return profiles_; }
  const std::vector<HighScoreSlot>& highScores() const { return highScores_; }
  const std::vector<SnapshotSlot>& snapshots() const { return snapshots_; }

 private:
  void showStatus(SaveStatusKind kind, bool show, const std::string& fileName = {});
  std::string screenPath() const;
  // Encodes the data in memory and writes it, with the creating-save message around.
  bool writeNewImage(std::vector<uint8_t>& image);
  bool writeImage(const std::vector<uint8_t>& image);
  // The message of a failed write, until a click.
  void showWriteFailed();
  void refuseInUse(bool noLock, int error);
  // The message of an image that could be neither read nor moved aside, until a click;
  // from then on the store writes nothing over it.
  void showUnusable();
  // The message of a link at the image's name that leads nowhere, until a click; from then
  // on nothing is written until it leads to a file again.
  void showUnreachable(const std::string& target, int error);
  bool endOnStatusScreen(const std::string& before, bool untilShown);
  // Reads the file into the zeroed image.
  static bool readImage(std::vector<uint8_t>& image);
  // True when the image's name is free now: nothing stood there, or it was moved aside.
  // The line of what was done is printed; notKeptLine when it could not be moved. keptAs
  // names where it went.
  static bool setAside(const char* notKeptLine = kNotSetAsideLine, std::string* keptAs = nullptr);

  std::vector<ProfileSlot> profiles_;
  std::vector<HighScoreSlot> highScores_;
  bool dirty_ = false;
  int32_t imageSize_ = 0;
  SaveStatusSink* status_ = nullptr;
  std::vector<SnapshotSlot> snapshots_;
  int64_t statusShownAt_ = 0;
  bool statusShown_ = false;
  bool lastSaveWritten_ = false;
  // An image this store read or wrote is on disk: a failed write leaves it.
  bool imageOnDisk_ = false;
  // What stands at the image's name could not be read nor moved aside: a write's rename
  // would replace it, so none is made.
  bool unusableImageStands_ = false;
  // The image's name is a link that led nowhere at the load: nothing of this run is written
  // through it, even once it leads to a file again, and it is never moved aside.
  bool unreachableImageStands_ = false;
  // Where the link led when it was found unreachable, for the lines that name it.
  std::string unreachableTarget_;
};

// Name conversions of the image: one UTF-16 unit per character, characters beyond 0xFFFF
// as a surrogate pair; at most kNameUnits units, never half a pair.
void encodeSaveName(const std::wstring& name, uint8_t* out);
std::wstring decodeSaveName(const uint8_t* in);
