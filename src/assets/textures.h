// BMP textures turned into display lists, and the process-wide table of them. Each list binds
// a texture object that holds the picture.
#pragma once

#include <cstdint>

struct TextureTable {
  enum Entry { menu = 0, body = 2, barrel = 3, sky = 4, terrain = 5, wheel = 6 };
  unsigned int list[10] = {};
};

extern TextureTable* g_textureTable;

// Makes a table entry's picture the current texture; list 0 (or no table) does nothing.
void UseTexture(TextureTable::Entry entry);

class TextureLoader;
// Creates g_textureTable when there is none and loads the six textures into it
// in their load order; a texture that fails leaves its entry 0.
void LoadTextureTable(TextureLoader& loader);

// Deletes a list made by LoadTexture together with its texture object (0 does nothing).
// The game keeps its textures until the context ends; this is for whoever made their own.
void FreeTexture(unsigned int list);
// Frees every entry of g_textureTable, then the table itself.
void FreeTextureTable();

// The 40-byte header that starts the BMP header block.
#pragma pack(push, 1)
struct BitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40, "BMP header layout");

class TextureLoader {
 public:
  // Returns a display-list name, or 0 after a message box.
  unsigned int LoadTexture(const char* path);
  // Raw pixel data (delete[]) and the header block through *header (delete[]), or null after
  // a line on standard error naming the file and why. *pixelBytes receives the pixel block's
  // length, *headerBytes (when asked for) the header block's. Pictures of 1, 2, 4, 8 (with
  // a colour table, also run-length coded at 4 and 8), 16, 24 and 32 bits (also with colour
  // masks), stored bottom row or top row first, are read; any other kind is refused.
  uint8_t* ReadBitmap(const char* path, uint8_t** header, uint32_t* pixelBytes,
                      uint32_t* headerBytes = nullptr);
  // The picture as 24-bit RGB rows, bottom row first, each padded to four bytes (delete[]),
  // or null when the blocks do not hold a picture ReadBitmap takes.
  uint8_t* ConvertBitmap(const uint8_t* header, uint32_t headerBytes, const uint8_t* pixels,
                         uint32_t pixelBytes);
};
