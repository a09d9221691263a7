// BMP files of every kind the loader reads: ReadBitmap then ConvertBitmap, as LoadTexture
// does, on any bytes.
#include "assets/textures.h"
#include "fuzz_input.h"

TOBRIN_FUZZ_SETUP("bmp")

namespace {
// The converted image is handed to GL as width x height RGB rows padded to four bytes;
// every one of those bytes must lie inside the block.
void TouchImage(const uint8_t* header, const uint8_t* image) {
  BitmapInfoHeader info;
  __builtin_memcpy(&info, header, sizeof info);
  if (info.biWidth <= 0 || info.biHeight == 0) return;
  const int64_t height = info.biHeight;  // negative: stored top row first
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  const uint64_t row = (3ull * static_cast<uint64_t>(info.biWidth) + 3) & ~3ull;
  const uint64_t bytes = row * rows;
  if (bytes > (64ull << 20)) return;
  unsigned sum = 0;
  for (uint64_t i = 0; i < bytes; ++i) sum += image[i];
  (void)sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  TextureLoader loader;
  uint8_t* header = nullptr;
  uint32_t pixelBytes = 0, headerBytes = 0;
  uint8_t* pixels = loader.ReadBitmap(path, &header, &pixelBytes, &headerBytes);
  if (!pixels) return 0;  // the reader has freed what it allocated
  uint8_t* image = loader.ConvertBitmap(header, headerBytes, pixels, pixelBytes);
  if (image) TouchImage(header, image);
  delete[] image;
  delete[] pixels;
  delete[] header;
  return 0;
}
