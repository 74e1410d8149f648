// Benchmarks of the image layer: a 4000 x 3000 JPEG decoded (made once by ImageMagick), a
// 12-megapixel conversion between pixel formats, and 30 page thumbnails (an A4 report page
// drawn into a bitmap and reduced to 99 x 140 with smooth scaling).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/image.h"
#include "graphics/image_decode.h"
#include "graphics/paint_device.h"
#include "tests/graphics/report_page.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

// One 4000 x 3000 photograph-like JPEG (a plasma fractal, about 3 MB at quality 90), made once
// by ImageMagick for the whole run and removed at exit.
const std::string& PhotoPath() {
  static std::string path = [] {
    static char folder[] = "/tmp/qmbench.XXXXXX";
    if (!mkdtemp(folder)) return std::string();
    std::string file = std::string(folder) + "/photo.jpg";
    std::string command = "/usr/bin/convert-im6.q16 -seed 7 -size 4000x3000 plasma:fractal -quality 90 " + file;
    if (std::system(command.c_str()) != 0) return std::string();
    std::atexit([] {
      unlink((std::string(folder) + "/photo.jpg").c_str());
      rmdir(folder);
    });
    return file;
  }();
  return path;
}

}  // namespace

static void BM_DecodeJpeg4000x3000(benchmark::State& state) {
  std::string bytes = PhotoPath().empty() ? std::string() : ReadAll(PhotoPath());
  if (bytes.empty()) {
    state.SkipWithError("ImageMagick could not make the JPEG");
    return;
  }
  for (auto _ : state) {
    LBitmap bitmap;
    int rc = LDecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bitmap, nullptr);
    if (rc != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bitmap.GetPixels());
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: libjpeg-turbo's own djpeg decoding the same file to RGB (PPM) into /dev/null, one
// process per iteration. It writes each row into one reused buffer, so it never pays for
// touching a whole picture's memory; its BMP writer is left out, since it spends more time
// turning the rows over than decoding.
static void BM_DjpegDecode4000x3000(benchmark::State& state) {
  if (PhotoPath().empty()) {
    state.SkipWithError("ImageMagick could not make the JPEG");
    return;
  }
  std::string command = "djpeg -outfile /dev/null " + PhotoPath();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("djpeg failed");
  }
}
BENCHMARK(BM_DjpegDecode4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Convert12Megapixels(benchmark::State& state) {
  const LPixelFormat from = static_cast<LPixelFormat>(state.range(0));
  const LPixelFormat to = static_cast<LPixelFormat>(state.range(1));
  LBitmap source, destination;
  source.Create(4000, 3000, from);
  source.Fill(0xFF336699);
  destination.Create(4000, 3000, to);
  destination.Fill(0);
  for (auto _ : state) {
    if (destination.ConvertFrom(source) != 1) state.SkipWithError("conversion failed");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Convert12Megapixels)
    ->Args({kPixelBGRA32, kPixelRGBA32})
    ->Args({kPixelBGRA32, kPixelBGR24})
    ->Args({kPixelBGR24, kPixelBGRA32})
    ->Args({kPixelBGRA32, kPixelRGB565})
    ->Args({kPixelRGB565, kPixelBGRA32})
    ->Unit(benchmark::kMillisecond);

static void BM_PageThumbnails(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int page = 1; page <= pages; ++page) {
      LGuiCocoaImage image;
      {
        LImagePaintDevice device(&image, 595, 842);
        LDrawReportPage(device.m_context, 595, 842, 1.0f, page);
      }
      LBitmap full, thumbnail;
      if (!image.GetBitmap(full)) state.SkipWithError("no page bitmap");
      full.ResizeTo(thumbnail, 105, 140, true, 1);
      if (thumbnail.width != 99 || thumbnail.height != 140) state.SkipWithError("wrong thumbnail size");
      benchmark::DoNotOptimize(thumbnail.GetPixels());
    }
  }
}
BENCHMARK(BM_PageThumbnails)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
