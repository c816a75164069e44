// The game's one save image, read and written whole as "Oz3_Backup_Save.dat" in the
// working directory.
#pragma once

#include <cstdint>

namespace Oz3 {

extern const char* const kBackupSaveFileName;
// Where an image that could not be used is kept when a fresh one takes its place.
extern const char* const kSetAsideBackupSaveFileName;

// The image size in bytes; 1 until the shell sets the size of its image.
void SetBackupSaveSize(uint32_t bytes);
uint32_t GetBackupSaveSize();
// True when no save image can be opened.
bool IsFirstStart();
bool IsBackupSaveAccessible();
// Replaces the image atomically: a temporary file beside it is written, flushed to disk
// and renamed over it, so a failed write leaves the old image as it was. False when any
// step fails.
bool WriteBackupSave(const void* buffer);
// Reads up to the image size; a shorter file fills the start of the buffer and leaves the
// rest as it was. False when the file does not open or a read fails (a folder, an I/O
// error); the buffer may then hold part of the file.
bool ReadBackupSave(void* buffer);

enum class SetAside { kNothingThere, kKept, kNotKept };
// Moves whatever stands at the image's name (a file that does not open or read, a folder)
// to kSetAsideBackupSaveFileName, replacing an earlier one there.
SetAside SetBackupSaveAside();

}  // namespace Oz3
