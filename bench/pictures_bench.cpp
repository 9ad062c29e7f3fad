// Encoding and decoding a full-screen picture and a 100-frame animation.
// bench/pillow_pictures_timing.py times Pillow on the same pictures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/png_file.h"

namespace {

// The same formula as the Pillow script: tiles, stripes and a little texture.
TIndexedImagePtr Picture(int w, int h, int frame = 0) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(w, h);
  // The product wraps at 32 bits and the shift leaves 24 bits of colour under a full alpha byte.
  // Entry 1 is 0x9E3779B1 >> 8, which gives 0xFF9E3779.
  for (int i = 0; i < 256; ++i) image->fColorTable[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) >> 8);
  // The sum can pass 255, as the exclusive or alone reaches 63 * 7 = 441, and the cast then wraps
  // it into the 256 colours.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image->SetPixel(x, y, static_cast<uint8_t>(((x / 8) ^ (y / 8)) * 7 + (x * y) % 5 + (y / 3) % 4));
  // A 32x32 block moves by 3 pixels a frame.
  const int bx = (frame * 3) % (w - 32), by = (frame * 2) % (h - 32);
  // Frame 0 is the bare background. The remainders keep the block inside the picture: at 320x200,
  // frame 99 has it at 297 % 288 = 9 and 198 % 168 = 30. They are computed for frame 0 too, so
  // neither side may be exactly 32.
  if (frame > 0)
    for (int y = by; y < by + 32; ++y)
      for (int x = bx; x < bx + 32; ++x) image->SetPixel(x, y, static_cast<uint8_t>(200 + (x + y) % 16));
  return image;
}

TIndexedImagePtr Animation() {
  auto first = Picture(320, 200, 0);
  // Each frame owns the next through fNextFrame, and the caller gets only the first. The raw
  // pointer just walks the chain, and stays valid because the new frame is linked in before the
  // pointer moves to it.
  TIndexedImage* last = first.get();
  for (int k = 1; k < 100; ++k) {
    last->fNextFrame = Picture(320, 200, k);
    last = last->fNextFrame.get();
  }
  return first;
}

// Runs any saver that takes an image and a stream, and returns the bytes by value, since the
// stream ends with the call.
template <typename Save>
std::vector<uint8_t> Encoded(const TIndexedImage& image, Save save) {
  TBytesStream out;
  save(image, out);
  return out.Bytes();
}

// These three wrappers fix the savers' extra arguments, giving them the one signature that Encoded
// calls. Encoding and decoding benchmarks thus share the same settings.
void SavePNG(const TIndexedImage& i, TStream& s) { SaveIndexedPNG(i, s, false); }
void SaveBMP(const TIndexedImage& i, TStream& s) { SaveIndexedBMP(i, s, 8, true); }
void SaveGIF(const TIndexedImage& i, TStream& s) { SaveIndexedGIF(i, s, true); }

// state.range(0): the side of a square picture, 0 for the 320x232 tile sheet.
TIndexedImagePtr Sized(const benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  return side == 0 ? Picture(320, 232) : Picture(side, side);
}

void BM_PictureEncodePNG(benchmark::State& state) {
  auto image = Sized(state);
  for (auto _ : state) benchmark::DoNotOptimize(Encoded(*image, SavePNG));
  state.counters["bytes"] = static_cast<double>(Encoded(*image, SavePNG).size());
}
void BM_PictureDecodePNG(benchmark::State& state) {
  const auto bytes = Encoded(*Picture(320, 232), SavePNG);
  for (auto _ : state) {
    TBytesStream in(bytes);
    benchmark::DoNotOptimize(LoadIndexedPNG(in));
  }
}
void BM_PictureEncodeBMP(benchmark::State& state) {
  auto image = Picture(320, 232);
  for (auto _ : state) benchmark::DoNotOptimize(Encoded(*image, SaveBMP));
}
void BM_PictureDecodeBMP(benchmark::State& state) {
  const auto bytes = Encoded(*Picture(320, 232), SaveBMP);
  for (auto _ : state) {
    TBytesStream in(bytes);
    benchmark::DoNotOptimize(LoadIndexedBMP(in));
  }
}
void BM_PictureEncodeGIF(benchmark::State& state) {
  auto image = Picture(320, 232);
  for (auto _ : state) benchmark::DoNotOptimize(Encoded(*image, SaveGIF));
  state.counters["bytes"] = static_cast<double>(Encoded(*image, SaveGIF).size());
}
void BM_PictureDecodeGIF(benchmark::State& state) {
  const auto bytes = Encoded(*Sized(state), SaveGIF);
  for (auto _ : state) {
    TBytesStream in(bytes);
    benchmark::DoNotOptimize(LoadIndexedGIF(in, 0));
  }
}
void BM_PictureEncodeGIFAnimation(benchmark::State& state) {
  auto animation = Animation();
  for (auto _ : state) benchmark::DoNotOptimize(Encoded(*animation, SaveGIF));
  state.counters["bytes"] = static_cast<double>(Encoded(*animation, SaveGIF).size());
}
void BM_PictureDecodeGIFAnimation(benchmark::State& state) {
  const auto bytes = Encoded(*Animation(), SaveGIF);
  // The reader reports each graphic control block it skips on stdout; send
  // that to /dev/null while timing, then give the reporter its stdout back.
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  for (auto _ : state) {
    TBytesStream in(bytes);
    benchmark::DoNotOptimize(LoadIndexedGIF(in, -1));
  }
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(null);
}

BENCHMARK(BM_PictureEncodePNG)->Arg(0)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDecodePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureEncodeBMP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDecodeBMP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureEncodeGIF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDecodeGIF)->Arg(0)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureEncodeGIFAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDecodeGIFAnimation)->Unit(benchmark::kMillisecond);

}  // namespace
