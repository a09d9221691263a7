#include "assets/textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "common/file_faults.h"
#include "platform/data_file.h"

TextureTable* g_textureTable = nullptr;

namespace {
constexpr uint16_t kBitmapType = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// Red, green and blue masks follow the 40-byte header (or are its next fields).
constexpr uint32_t kMaskedHeaderBytes = kInfoHeaderBytes + 12;
constexpr uint32_t kOs2HeaderBytes = 12;
// biCompression values.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5,
                   kAlphaBitfields = 6;
// A 4096 x 4096 picture of 32 bits and its headers; anything larger is refused unread.
constexpr int64_t kMaxBitmapFileBytes = (int64_t{64} << 20) + (int64_t{64} << 10);
// The converted image of the largest 24-bit picture that opens.
constexpr int64_t kMaxImageBytes = int64_t{64} << 20;
// A run-length code's two bytes give at most 255 pixels of three bytes each: beyond this
// ratio of image to code, a picture is mostly jumps and is refused as absurd.
constexpr int64_t kMaxRunLengthGrowth = 384;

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

// One colour channel of a packed pixel: its mask's place and its largest value.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t top = 0;

  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!(m >> shift & 1u)) ++shift;
    top = m >> shift;
  }
  uint8_t Of(uint32_t pixel) const {
    if (!top) return 0;
    const uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + top / 2) / top);
  }
};

// What a header block describes, checked against the block's own length.
struct Picture {
  int64_t width = 0;
  int64_t rows = 0;
  bool topDown = false;
  uint16_t bits = 0;
  uint32_t compression = kRgb;
  Channel red, green, blue;          // 16- and 32-bit pixels
  const uint8_t* palette = nullptr;  // blue, green, red, unused: four bytes a colour
  uint32_t colours = 0;

  bool Packed() const { return bits == 16 || bits == 32; }
  bool RunLength() const { return compression == kRle8 || compression == kRle4; }
  // Whether `pixelBytes` of pixel block can hold the picture.
  bool Fits(int64_t pixelBytes) const {
    if (RunLength())
      return ProductAtMost(rows, RowBytes(width, 24), kMaxRunLengthGrowth * (pixelBytes + 1));
    return ProductAtMost(rows, RowBytes(width, bits), pixelBytes);
  }
  // Bytes of the stored rows of an uncompressed picture.
  int64_t StoredBytes() const { return rows * RowBytes(width, bits); }
  int64_t ImageBytes() const { return rows * RowBytes(width, 24); }
};

// The colour table after the info header, as much of it as the block holds.
const char* DescribePalette(const uint8_t* header, uint32_t headerBytes, Picture* p) {
  const BitmapInfoHeader info = InfoOf(header);
  const uint32_t most = 1u << p->bits;
  const uint32_t declared = info.biClrUsed == 0 || info.biClrUsed > most ? most : info.biClrUsed;
  if (info.biSize > headerBytes) return "its colour table lies past its headers";
  p->palette = header + info.biSize;
  p->colours = std::min(declared, (headerBytes - info.biSize) / 4);
  return p->colours ? nullptr : "its colour table is missing";
}

// Fills *p from the header block, or says why the picture cannot be read.
const char* DescribePicture(const uint8_t* header, uint32_t headerBytes, Picture* p) {
  if (headerBytes < kInfoHeaderBytes) return "its headers are cut short";
  const BitmapInfoHeader info = InfoOf(header);
  if (info.biSize == kOs2HeaderBytes) return "it has the old OS/2 header";
  if (info.biSize < kInfoHeaderBytes) return "its info header is too short";
  if (info.biWidth <= 0 || info.biHeight == 0) return "its width or height is not positive";
  p->width = info.biWidth;
  p->rows = Magnitude(info.biHeight);
  p->topDown = info.biHeight < 0;
  p->bits = info.biBitCount;
  p->compression = info.biCompression;
  const char* why = nullptr;
  switch (info.biCompression) {
    case kRgb:
      if (p->bits == 16) {
        p->red = Channel(0x7C00), p->green = Channel(0x03E0), p->blue = Channel(0x001F);
      } else if (p->bits == 32) {
        p->red = Channel(0xFF0000), p->green = Channel(0xFF00), p->blue = Channel(0xFF);
      } else if (p->bits == 1 || p->bits == 2 || p->bits == 4 || p->bits == 8) {
        why = DescribePalette(header, headerBytes, p);
      } else if (p->bits != 24) {
        why = "its bits per pixel are none of 1, 2, 4, 8, 16, 24, 32";
      }
      break;
    case kRle8:
    case kRle4:
      if (p->bits != (info.biCompression == kRle8 ? 8 : 4))
        why = "its run-length coding does not match its bits per pixel";
      else
        why = DescribePalette(header, headerBytes, p);
      break;
    case kBitfields:
    case kAlphaBitfields:
      if (!p->Packed()) {
        why = "it has colour masks, but neither 16 nor 32 bits per pixel";
      } else if (headerBytes < kMaskedHeaderBytes) {
        why = "its colour masks are missing";
      } else {
        p->red = Channel(Le32(header + 40));
        p->green = Channel(Le32(header + 44));
        p->blue = Channel(Le32(header + 48));
      }
      break;
    case kJpeg:
    case kPng:
      why = "it holds a JPEG or PNG picture";
      break;
    default:
      why = "its compression is unknown";
  }
  if (why) return why;
  // Every product is bounded before it is formed: header fields can be anything.
  if (!ProductAtMost(p->rows, RowBytes(p->width, 24), kMaxImageBytes))
    return "it is larger than 64 MiB as a 24-bit picture";
  return nullptr;
}

// Writes one palette colour as red, green, blue; an index past the table is black.
void PutColour(const Picture& p, uint32_t index, uint8_t* out) {
  if (index >= p.colours) return;
  const uint8_t* c = p.palette + 4 * index;
  out[0] = c[2];
  out[1] = c[1];
  out[2] = c[0];
}

// The output row of a stored row: the image is bottom row first, as GL takes it.
uint8_t* OutputRow(const Picture& p, uint8_t* image, int64_t stored) {
  const int64_t row = p.topDown ? p.rows - 1 - stored : stored;
  return image + row * RowBytes(p.width, 24);
}

void DecodeRow(const Picture& p, const uint8_t* in, uint8_t* out) {
  for (int64_t x = 0; x < p.width; ++x, out += 3) {
    switch (p.bits) {
      case 24:
        out[0] = in[3 * x + 2];
        out[1] = in[3 * x + 1];
        out[2] = in[3 * x];
        break;
      case 16:
      case 32: {
        const uint32_t v = p.bits == 16 ? Le16(in + 2 * x) : Le32(in + 4 * x);
        out[0] = p.red.Of(v);
        out[1] = p.green.Of(v);
        out[2] = p.blue.Of(v);
        break;
      }
      default: {  // 1, 2, 4 or 8 bits, the leftmost pixel in the high bits
        const int64_t bit = x * p.bits;
        const int shift = 8 - p.bits - static_cast<int>(bit % 8);
        PutColour(p, (in[bit / 8] >> shift) & ((1u << p.bits) - 1), out);
      }
    }
  }
}

// Run-length coded pixels: counted runs of one index (two alternating ones for 4 bits) and
// escapes for end of row, end of picture, a jump ahead and a literal run. Whatever falls
// outside the picture is dropped; pixels the coding skips stay black.
void DecodeRunLength(const Picture& p, const uint8_t* in, int64_t bytes, uint8_t* image) {
  const bool four = p.compression == kRle4;
  int64_t x = 0, y = 0, i = 0;
  auto put = [&](uint32_t index) {
    if (x < p.width && y < p.rows) PutColour(p, index, OutputRow(p, image, y) + 3 * x);
    ++x;
  };
  while (i + 1 < bytes && y < p.rows) {
    const uint32_t count = in[i], code = in[i + 1];
    i += 2;
    if (count > 0) {
      for (uint32_t k = 0; k < count && x < p.width; ++k)
        put(four ? (k % 2 ? code & 15 : code >> 4) : code);
      continue;
    }
    if (code == 0) {  // end of row
      x = 0;
      ++y;
    } else if (code == 1) {  // end of picture
      break;
    } else if (code == 2) {  // jump right and up
      if (i + 1 >= bytes) break;
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {  // `code` literal pixels, padded to a whole word
      const int64_t literal = four ? (code + 1) / 2 : code;
      for (uint32_t k = 0; k < code && i + (four ? k / 2 : k) < bytes; ++k) {
        const uint8_t b = in[i + (four ? k / 2 : k)];
        put(four ? (k % 2 ? b & 15 : b >> 4) : b);
      }
      i += literal + (literal & 1);
    }
  }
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

namespace {
// The two blocks ReadBitmap hands out, owned until then.
struct Blocks {
  std::unique_ptr<uint8_t[]> header, pixels;
  uint32_t headerBytes = 0, pixelBytes = 0;
};

// Reads the header block and the pixel block, or says why the file cannot be read.
const char* ReadBlocks(std::FILE* file, Blocks* b) {
  const int64_t fileSize = FileSize(file);
  uint8_t raw[kFileHeaderBytes];
  if (std::fread(raw, 1, sizeof raw, file) != sizeof raw || Le16(raw) != kBitmapType)
    return "it does not start with a BMP file header";
  const FileHeader fh{Le16(raw), Le32(raw + 10)};
  // The header block must hold the info header, and cannot be longer than the file.
  if (fh.bfOffBits < kFileHeaderBytes + kInfoHeaderBytes || fh.bfOffBits > fileSize)
    return "its pixel offset lies outside the file";
  b->headerBytes = fh.bfOffBits - kFileHeaderBytes;
  b->header.reset(new uint8_t[b->headerBytes]);
  if (std::fread(b->header.get(), 1, b->headerBytes, file) != b->headerBytes)
    return "it ends inside its headers";
  Picture picture;
  if (const char* why = DescribePicture(b->header.get(), b->headerBytes, &picture)) return why;
  const int64_t available = fileSize - fh.bfOffBits;
  int64_t imageSize = InfoOf(b->header.get()).biSizeImage;
  if (picture.RunLength()) {
    if (imageSize == 0) imageSize = available;
  } else {
    // Only a size the file could hold is worth computing.
    if (!ProductAtMost(picture.rows, RowBytes(picture.width, picture.bits), available))
      return "it ends inside its pixels";
    if (imageSize == 0) imageSize = picture.StoredBytes();
    if (imageSize < picture.StoredBytes()) return "its image size is short of its rows";
  }
  if (imageSize > available) return "it ends inside its pixels";
  if (!picture.Fits(imageSize)) return "its run-length code is far too short for its size";
  b->pixels.reset(new uint8_t[imageSize ? imageSize : 1]);
  if (std::fread(b->pixels.get(), 1, imageSize, file) != static_cast<size_t>(imageSize))
    return "it ends inside its pixels";
  b->pixelBytes = static_cast<uint32_t>(imageSize);
  // A file that outgrew the bound while it was read is not read either.
  if (FileSize(file) < 0) return "it grew past 64 MiB while it was read";
  return nullptr;
}
}  // namespace

uint8_t* TextureLoader::ReadBitmap(const char* path, uint8_t** header, uint32_t* pixelBytes,
                                   uint32_t* headerBytes) {
  Blocks blocks;
  const char* why = "it is missing, not a plain file, or larger than 64 MiB";
  if (std::FILE* file = platform::OpenDataFile(path, kMaxBitmapFileBytes)) {
    why = ReadBlocks(file, &blocks);
    std::fclose(file);
  }
  if (why) {
    // The box that follows does not say which file, nor why.
    std::fprintf(stderr, "%s: not read as a picture: %s\n", path ? path : "(no path)", why);
    std::fflush(stderr);
    return nullptr;
  }
  *header = blocks.header.release();
  *pixelBytes = blocks.pixelBytes;
  if (headerBytes) *headerBytes = blocks.headerBytes;
  return blocks.pixels.release();
}

uint8_t* TextureLoader::ConvertBitmap(const uint8_t* header, uint32_t headerBytes,
                                      const uint8_t* pixels, uint32_t pixelBytes) {
  Picture p;
  if (DescribePicture(header, headerBytes, &p)) return nullptr;
  if (!p.Fits(pixelBytes)) return nullptr;
  uint8_t* image = new (std::nothrow) uint8_t[p.ImageBytes()]();
  if (!image) return nullptr;
  if (p.RunLength()) {
    DecodeRunLength(p, pixels, pixelBytes, image);
  } else {
    const int64_t rowBytes = RowBytes(p.width, p.bits);
    for (int64_t row = 0; row < p.rows; ++row)
      DecodeRow(p, pixels + row * rowBytes, OutputRow(p, image, row));
  }
  return image;
}

unsigned int TextureLoader::LoadTexture(const char* path) {
  uint8_t* header = nullptr;
  uint32_t pixelBytes = 0, headerBytes = 0;
  uint8_t* pixels = ReadBitmap(path, &header, &pixelBytes, &headerBytes);
  if (!pixels) {
    ReportFileFault(path, "texture file not found", nullptr, FaultBox::plain);
    return 0;
  }
  uint8_t* image = ConvertBitmap(header, headerBytes, pixels, pixelBytes);
  if (!image) {
    delete[] header;
    delete[] pixels;
    ReportFileFault(path, "texture file 변환 못함", nullptr, FaultBox::plain);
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
  // A picture stored top row first has a negative height; the image is the right way up.
  glTexImage2D(GL_TEXTURE_2D, 0, 3, info.biWidth, static_cast<GLsizei>(Magnitude(info.biHeight)), 0,
               GL_RGB, GL_UNSIGNED_BYTE, image);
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
