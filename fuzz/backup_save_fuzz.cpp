// The save image "Oz3_Backup_Save.dat" and the file layer under the whole-file readers:
// the bytes as the save file, read at the shell's image size and at a size larger than
// the file, then through Oz3::File in reads of sizes taken from the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/backup_save.h"
#include "engine/core/file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteScratchFile(Oz3::kBackupSaveFileName, data, size);
  {
    fuzz::InScratchDir here;
    Oz3::IsFirstStart();
    for (uint32_t imageSize : {46980u, static_cast<uint32_t>(size) + 1, 1u}) {
      Oz3::SetBackupSaveSize(imageSize);
      std::vector<uint8_t> image(imageSize, 0xA5);
      Oz3::ReadBackupSave(image.data());
    }
  }
  const int32_t fileSize = Oz3::GetFileSize(path);
  if (Oz3::FileExists(path) && fileSize >= 0) {
    std::vector<uint8_t> whole(static_cast<size_t>(fileSize) + 1);
    Oz3::ReadFileAt(path, whole.data(), static_cast<uint64_t>(fileSize), 0);
  }
  // Reads of sizes around the layer's 4096-byte buffer, steered by the input's bytes.
  std::unique_ptr<Oz3::IFile> file = Oz3::GetFileSystem().Open(path, "r");
  if (!file) return 0;
  std::vector<uint8_t> buffer(3 * Oz3::File::kBufferSize);
  for (size_t i = 0; i < 16; ++i) {
    const uint8_t steer = i < size ? data[i] : 0;
    if (steer & 0x80) {
      file->Seek(size ? (steer * 37u) % (size + 1) : 0);
      continue;
    }
    const uint64_t count = (steer & 0x40) ? 4090 + (steer & 0x0F) : (steer & 0x3F) * 97u;
    file->Read(buffer.data(), count);
  }
  std::unique_ptr<Oz3::IFile> copy = file->Clone();
  if (copy) copy->Read(buffer.data(), buffer.size());
  return 0;
}
