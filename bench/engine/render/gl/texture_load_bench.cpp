// Texture loads on the OpenGL device (decode, fitting, upload) per file format in
// milliseconds per megabyte of pixels, beside the image library decoding the same PNG on
// its own, so that the device's overhead shows as a ratio. Needs a display (DISPLAY).
#include <benchmark/benchmark.h>

#include <IL/il.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/gl/indexed_draw.h"
#include "engine/window/window.h"
#include "tools/image_writer.h"

namespace {

constexpr int kSize = 512;
constexpr double kPixelMegabytes = kSize * kSize * 4 / 1e6;

// A picture with detail in it, so that PNG and JPEG have work to do.
const tools::Picture& Picture() {
  static const tools::Picture picture = [] {
    tools::Picture p(kSize, kSize);
    uint32_t noise = 7;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        noise = noise * 1664525u + 1013904223u;
        p.Set(x, y, uint32_t(x / 2) << 24 | uint32_t(y / 2) << 16 | (noise >> 24) << 8 | 0xFF);
      }
    return p;
  }();
  return picture;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(f);
  }
  return bytes;
}

// The file of a format: "png", "jpg", "bmp", "dxt1" or "none" (uncompressed DDS, by
// ImageMagick), or "jpga" (a JPEG with a PNG alpha image).
const std::vector<uint8_t>& File(const std::string& format) {
  static std::map<std::string, std::vector<uint8_t>> files;
  auto& bytes = files[format];
  if (!bytes.empty()) return bytes;
  const auto dir = std::filesystem::temp_directory_path() / "oz_bench_textures";
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "picture.png").string();
  tools::WritePicture(png, Picture());
  if (format == "png" || format == "jpg" || format == "bmp") {
    const std::string path = (dir / ("picture." + format)).string();
    tools::WritePicture(path, Picture());
    bytes = ReadAll(path);
  } else if (format == "dxt1" || format == "none") {
    const std::string dds = (dir / ("picture-" + format + ".dds")).string();
    const std::string command = "convert '" + png + "' -define dds:compression=" + format +
                                " -define dds:mipmaps=0 '" + dds + "'";
    if (std::system(command.c_str()) == 0) bytes = ReadAll(dds);
  } else if (format == "jpga") {
    const std::vector<uint8_t>& colour = File("jpg");
    const std::vector<uint8_t>& alpha = File("png");
    const uint32_t offset = static_cast<uint32_t>(8 + colour.size());
    bytes = {'j', 'p', 'g', 'a', uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
             uint8_t(offset >> 24)};
    bytes.insert(bytes.end(), colour.begin(), colour.end());
    bytes.insert(bytes.end(), alpha.begin(), alpha.end());
  }
  return bytes;
}

// One device for the whole run, in a small window.
Device_GL* OpenDevice() {
  static std::unique_ptr<Device_GL> device = []() -> std::unique_ptr<Device_GL> {
    if (!std::getenv("DISPLAY")) return nullptr;
    Oz3::BuildWindowTitleText();
    Oz3::BuildGLContextMutex();
    Oz3::BuildImageLibraryMutex();
    Oz3::BuildWindowMap();
    Oz3::ClearStreamCache();
    auto d = std::make_unique<Device_GL_fixed>("");
    int width = 64, height = 64;
    if (!d->SetMode(1, width, height, L"") || !d->Init(0)) return nullptr;
    return d;
  }();
  return device.get();
}

// Wall time per megabyte of RGBA pixels over the whole run.
class PerMegabyte {
 public:
  PerMegabyte() : start_(std::chrono::steady_clock::now()) {}
  void Report(benchmark::State& state) const {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    if (state.iterations() > 0)
      state.counters["ms_per_MB"] = ms / (static_cast<double>(state.iterations()) * kPixelMegabytes);
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// The baseline: the image library decoding the PNG to RGBA bytes, nothing more.
void BM_LibraryDecodePng(benchmark::State& state) {
  if (!OpenDevice()) {
    state.SkipWithError("no display");
    return;
  }
  const std::vector<uint8_t>& bytes = File("png");
  const PerMegabyte clock;
  for (auto _ : state) {
    ILuint image = ilGenImage();
    ilBindImage(image);
    if (!ilLoadL(IL_PNG, bytes.data(), static_cast<ILuint>(bytes.size())) ||
        !ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) {
      state.SkipWithError("the image library cannot read the PNG");
      return;
    }
    benchmark::DoNotOptimize(ilGetData());
    ilDeleteImage(image);
  }
  clock.Report(state);
}
BENCHMARK(BM_LibraryDecodePng)->Unit(benchmark::kMillisecond);

void LoadTexture(benchmark::State& state, const std::string& format, uint32_t flags) {
  Device_GL* device = OpenDevice();
  if (!device) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<uint8_t> bytes = File(format);
  if (bytes.empty()) {
    state.SkipWithError("no fixture (ImageMagick's convert is needed for DDS)");
    return;
  }
  const PerMegabyte clock;
  for (auto _ : state) {
    DeviceTexture* texture = device->LoadTexture(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                 flags, nullptr, nullptr);
    if (!texture) {
      state.SkipWithError("the load failed");
      return;
    }
    device->DestroyTexture(texture);
  }
  clock.Report(state);
}

// Flags 1: a single level, as the image layer loads; flags 0 adds the mipmap chain.
BENCHMARK_CAPTURE(LoadTexture, png, std::string("png"), 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, png_mipmaps, std::string("png"), 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, jpeg, std::string("jpg"), 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, bmp, std::string("bmp"), 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, jpga, std::string("jpga"), 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, dds_uncompressed, std::string("none"), 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, dds_dxt1, std::string("dxt1"), 1u)->Unit(benchmark::kMillisecond);

}  // namespace
