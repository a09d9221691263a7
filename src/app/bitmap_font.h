// HUD text: the glyphs of character codes 32..127 as 96 consecutive display
// lists, printed at the current raster position.
#pragma once

#include "platform/win.h"

class BitmapFont {
 public:
  static constexpr int kFirstChar = 32;
  static constexpr int kGlyphCount = 96;

  // Bold "Arial" of the given character height; reports listBase through *base.
  BitmapFont(HDC hdc, unsigned int* base, int height);
  ~BitmapFont();
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  // Returns the first of the 96 lists, or 0 when no lists could be made.
  unsigned int Create(HDC hdc, const char* face, int height, int weight, DWORD italic);
  static void Print(unsigned int base, const char* text);
  // Formats into a bounded 1024-byte buffer; longer results are cut.
  static void PrintF(unsigned int base, const char* format, ...)
      __attribute__((format(printf, 2, 3)));

  unsigned int listBase = 0;
};
