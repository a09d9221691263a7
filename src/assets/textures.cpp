#include "assets/textures.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "common/file_faults.h"
#include "common/globals.h"
#include "platform/data_file.h"

TextureTable* g_textureTable = nullptr;

namespace {
constexpr uint16_t kBitmapType = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// A run-length coded picture can describe far more pixels than it has bytes;
// beyond this ratio its black stand-in image is refused as absurd.
constexpr int64_t kMaxCompressedGrowth = 384;
// A 4096 x 4096 true-colour picture is 48 MiB; anything larger is refused unread.
constexpr int64_t kMaxBitmapFileBytes = int64_t{64} << 20;

struct FileHeader {
  uint16_t bfType;
  uint32_t bfOffBits;
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

BitmapInfoHeader InfoOf(const uint8_t* header) {
  BitmapInfoHeader info;
  std::memcpy(&info, header, sizeof info);
  return info;
}

// Bytes of one row of `width` pixels of `bits` each, padded to four bytes.
int64_t RowBytes(int64_t width, int64_t bits) { return (width * bits + 31) / 32 * 4; }

int64_t Magnitude(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

// -1 for a file that has grown past the bound since it was opened.
int64_t FileSize(std::FILE* file) { return platform::DataFileSize(file, kMaxBitmapFileBytes); }

// Whether a x b stays within limit, for a, b >= 0, without overflowing.
bool ProductAtMost(int64_t a, int64_t b, int64_t limit) { return a == 0 || b <= limit / a; }

// Whether the converted image of `rows` rows fits: a true-colour picture must
// fill it from its own pixel block; any other stands in as a black image,
// refused once it is absurdly larger than the data it comes from.
bool ConvertibleSize(int64_t width, int64_t rows, bool truecolour, int64_t pixelBytes) {
  const int64_t limit = truecolour ? pixelBytes : kMaxCompressedGrowth * (pixelBytes + 1);
  return ProductAtMost(rows, RowBytes(width, 24), limit);
}

// Whether a pixel block of `imageSize` bytes, with `available` bytes left in
// the file, describes a picture that can be converted without overrunning
// the block or allocating beyond what the file could mean. Every product is
// bounded before it is formed: header fields can be anything.
bool PlausibleImage(const BitmapInfoHeader& info, int64_t imageSize, int64_t available) {
  if (info.biWidth <= 0 || info.biHeight == 0) return false;
  if (imageSize > available) return false;
  const int64_t rows = Magnitude(info.biHeight);
  if (info.biCompression == 0 &&
      !ProductAtMost(rows, RowBytes(info.biWidth, info.biBitCount), available)) {
    return false;
  }
  return ConvertibleSize(info.biWidth, rows, info.biCompression == 0 && info.biBitCount == 24,
                         imageSize);
}

// The texture object behind each list that LoadTexture made, for FreeTexture.
std::vector<std::pair<GLuint, GLuint>>& TextureObjects() {
  static std::vector<std::pair<GLuint, GLuint>> objects;
  return objects;
}

void RememberTextureObject(GLuint list, GLuint texture) {
  auto& objects = TextureObjects();
  // A list name met again belongs to a new context: the old pair is stale.
  for (auto& pair : objects) {
    if (pair.first == list) {
      pair.second = texture;
      return;
    }
  }
  objects.push_back({list, texture});
}
}  // namespace

void UseTexture(TextureTable::Entry entry) {
  if (g_textureTable && g_textureTable->list[entry] != 0) glCallList(g_textureTable->list[entry]);
}

void LoadTextureTable(TextureLoader& loader) {
  if (!g_textureTable) g_textureTable = new TextureTable;
  struct Item {
    TextureTable::Entry entry;
    const char* path;
  };
  static const Item kLoadOrder[] = {
      {TextureTable::barrel, "pic/g1.bmp"},
      {TextureTable::sky, "pic/cloud.bmp"},
      {TextureTable::wheel, "obj/tank/stank/wheel.bmp"},
      {TextureTable::body, "obj/tank/stank/tank1-tr.bmp"},
      {TextureTable::terrain, "obj/grd/grd1.bmp"},
      {TextureTable::menu, "menu/ok.bmp"},
  };
  for (const Item& item : kLoadOrder)
    g_textureTable->list[item.entry] = loader.LoadTexture(item.path);
}

uint8_t* TextureLoader::ReadBitmap(const char* path, uint8_t** header, uint32_t* pixelBytes) {
  std::FILE* file = platform::OpenDataFile(path, kMaxBitmapFileBytes);
  if (!file) return nullptr;
  int64_t fileSize = FileSize(file);
  uint8_t raw[kFileHeaderBytes];
  FileHeader fh{};
  if (std::fread(raw, 1, sizeof raw, file) == sizeof raw) fh = {Le16(raw), Le32(raw + 10)};
  // The header block must hold the info header, and cannot be longer than the file.
  if (fh.bfType != kBitmapType || fh.bfOffBits < kFileHeaderBytes + kInfoHeaderBytes ||
      fh.bfOffBits > fileSize) {
    std::fclose(file);
    return nullptr;
  }
  uint32_t headerBytes = fh.bfOffBits - kFileHeaderBytes;
  uint8_t* block = new uint8_t[headerBytes];
  if (std::fread(block, 1, headerBytes, file) != headerBytes) {
    delete[] block;
    std::fclose(file);
    return nullptr;
  }
  BitmapInfoHeader info = InfoOf(block);
  const int64_t available = fileSize - fh.bfOffBits;
  int64_t imageSize = info.biSizeImage;
  if (imageSize == 0 && info.biWidth > 0) {
    const int64_t rowBytes = RowBytes(info.biWidth, info.biBitCount);
    const int64_t rows = Magnitude(info.biHeight);
    // Only a size the file could hold is worth computing; anything larger fails below.
    imageSize = ProductAtMost(rows, rowBytes, available) ? rows * rowBytes : available + 1;
  }
  if (!PlausibleImage(info, imageSize, available)) {
    delete[] block;
    std::fclose(file);
    return nullptr;
  }
  uint8_t* pixels = new uint8_t[imageSize];
  // A file that outgrew the bound while it was read is not read either.
  if (std::fread(pixels, 1, imageSize, file) != static_cast<size_t>(imageSize) ||
      FileSize(file) < 0) {
    delete[] pixels;
    delete[] block;
    std::fclose(file);
    return nullptr;
  }
  std::fclose(file);
  *header = block;
  *pixelBytes = static_cast<uint32_t>(imageSize);
  return pixels;
}

uint8_t* TextureLoader::ConvertBitmap(const uint8_t* header, const uint8_t* pixels,
                                      uint32_t pixelBytes) {
  BitmapInfoHeader info = InfoOf(header);
  if (info.biHeight < 0 || info.biWidth <= 0) return nullptr;
  const int64_t rowBytes = RowBytes(info.biWidth, 24);
  const bool truecolour = info.biCompression == 0 && info.biBitCount == 24;
  if (!ConvertibleSize(info.biWidth, info.biHeight, truecolour, pixelBytes)) return nullptr;
  const int64_t size = rowBytes * info.biHeight;
  uint8_t* image = new uint8_t[size]();
  if (!truecolour) return image;  // drawn black, without a word
  for (int64_t row = 0; row < info.biHeight; ++row) {
    const uint8_t* in = pixels + row * rowBytes;
    uint8_t* out = image + row * rowBytes;
    for (int32_t x = 0; x < info.biWidth; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return image;
}

unsigned int TextureLoader::LoadTexture(const char* path) {
  uint8_t* header = nullptr;
  uint32_t pixelBytes = 0;
  uint8_t* pixels = ReadBitmap(path, &header, &pixelBytes);
  if (!pixels) {
    ReportFileFault(path, "texture file not found", nullptr, MB_OK);
    return 0;
  }
  uint8_t* image = ConvertBitmap(header, pixels, pixelBytes);
  if (!image) {
    delete[] header;
    delete[] pixels;
    ReportFileFault(path, "texture file 변환 못함", nullptr, MB_OK);
    return 0;
  }
  BitmapInfoHeader info = InfoOf(header);
  GLuint list = glGenLists(1);
  if (list == 0) {  // no list to hold it: the texture is simply missing
    delete[] image;
    delete[] header;
    delete[] pixels;
    return 0;
  }
  // The picture goes into a texture object once, here; the list only binds it, so a frame
  // never converts or uploads a picture again. The binding in force is left as it was.
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, info.biWidth, info.biHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
               image);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  glNewList(list, GL_COMPILE);
  glBindTexture(GL_TEXTURE_2D, texture);
  glEndList();
  RememberTextureObject(list, texture);
  delete[] image;
  delete[] header;
  delete[] pixels;
  return list;
}

void FreeTexture(unsigned int list) {
  if (list == 0) return;
  auto& objects = TextureObjects();
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if (it->first != list) continue;
    glDeleteTextures(1, &it->second);
    objects.erase(it);
    break;
  }
  glDeleteLists(list, 1);
}

void FreeTextureTable() {
  if (!g_textureTable) return;
  for (unsigned int list : g_textureTable->list) FreeTexture(list);
  delete g_textureTable;
  g_textureTable = nullptr;
}
