// The game's one save image, read and written whole as "Oz3_Backup_Save.dat" in the
// working directory.
#pragma once

#include <cstdint>
#include <string>

namespace Oz3 {

extern const char* const kBackupSaveFileName;
// Where an image that could not be used is kept when a fresh one takes its place; the
// next ones go to this name with ".2", ".3" and so on, up to kMaxSetAsideBackupSaves.
extern const char* const kSetAsideBackupSaveFileName;
constexpr int kMaxSetAsideBackupSaves = 100;

// The image size in bytes; 1 until the shell sets the size of its image.
void SetBackupSaveSize(uint32_t bytes);
uint32_t GetBackupSaveSize();
// True when nothing at all stands at the image's name. Whatever stands there (a folder, a
// FIFO, a link to nothing) makes it no first start: it is an image that does not read.
bool IsFirstStart();
// The file that stands in for the folder in its lock where the folder cannot be listed.
extern const char* const kBackupSaveLockFileName;

enum class FolderHold { kHeld, kHeldElsewhere, kNoLock };
// Whether this process holds the save of this working folder. The first call takes the
// folder's lock and holds it for the process's life (a lock of the folder, which the
// image's replacement by a rename leaves in place), so that two copies of the game in one
// folder never write over each other's saves; a folder that cannot be listed is locked
// through kBackupSaveLockFileName in it. A folder removed or moved while it is held stays
// this process's: its saves then fail as writes do. kNoLock where no lock can be taken at
// all (errno in *error when given): such a copy cannot tell whether another plays there.
FolderHold HoldBackupSaveFolder(int* error = nullptr);
// True only while this process holds the folder.
bool IsBackupSaveAccessible();
// Lets go of the folder's lock, for a process that stops without saving: whatever it
// leaves behind (a message box's child) does not keep the next start out.
void ReleaseBackupSaveLock();
// Replaces the image atomically: a temporary file beside it is written fresh (whatever
// stood at that name removed, never written through), flushed to disk and renamed over
// it, so a failed write leaves the old image as it was. Through a link, the file it
// leads to is replaced so, and the link stays. False when any step fails, with errno
// telling why and failedName the name it failed on.
bool WriteBackupSave(const void* buffer, std::string* failedName = nullptr);
// Removes the image when this process's one write made it where nothing stood: a first
// start's empty image, for a start that stops before anything was kept to leave the folder
// as it found it. Nothing otherwise.
void DiscardFirstStartBackupSave();
// When the image's name is a symbolic link whose links lead nowhere (its disk is not
// there, or they loop): true, with the name that could not be reached and why.
bool IsBackupSaveUnreachable(std::string* target = nullptr, int* error = nullptr);
// Reads up to the image size; a shorter file fills the start of the buffer and leaves the
// rest as it was. False when the name holds no regular file, or the file does not open or
// a read fails (an I/O error), never waiting on what stands there; the buffer may then
// hold part of the file.
bool ReadBackupSave(void* buffer);

enum class SetAside { kNothingThere, kKept, kNotKept };
// Moves whatever stands at the image's name (a file that does not open or read, a folder)
// to the first set-aside name that is free, naming it in keptAs. Nothing is replaced or
// deleted: when every name is taken, or the move fails, it stays where it is (kNotKept).
SetAside SetBackupSaveAside(std::string* keptAs = nullptr);

}  // namespace Oz3
