// The game's one save image, read and written whole as "Oz3_Backup_Save.dat" in the
// working directory.
#pragma once

#include <cstdint>

namespace Oz3 {

extern const char* const kBackupSaveFileName;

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
// True only when the whole image was read; otherwise the buffer is left as it was.
bool ReadBackupSave(void* buffer);

}  // namespace Oz3
