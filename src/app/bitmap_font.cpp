#include "app/bitmap_font.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

BitmapFont::BitmapFont(HDC hdc, unsigned int* base, int height) {
  listBase = Create(hdc, "Arial", height, FW_BOLD, FALSE);
  if (base) *base = listBase;
}

BitmapFont::~BitmapFont() {
  if (listBase != 0) glDeleteLists(listBase, kGlyphCount);
}

unsigned int BitmapFont::Create(HDC hdc, const char* face, int height, int weight, DWORD italic) {
  unsigned int base = glGenLists(kGlyphCount);
  if (base == 0) return 0;
  DWORD charSet = face && std::strcmp(face, "symbol") == 0 ? SYMBOL_CHARSET : ANSI_CHARSET;
  HFONT font = CreateFontA(height, 0, 0, 0, weight, italic, FALSE, FALSE, charSet, OUT_TT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
  // The lists hold the glyphs; the font itself is needed only while they are made.
  HGDIOBJ previous = SelectObject(hdc, font);
  platform::UseFontBitmapsWithBlanks(hdc, kFirstChar, kGlyphCount, base);
  SelectObject(hdc, previous);
  DeleteObject(font);
  return base;
}

void BitmapFont::Print(unsigned int base, const char* text) {
  if (base == 0 || !text) return;
  glPushAttrib(GL_LIST_BIT);
  glListBase(base - kFirstChar);
  // A byte without a glyph would call whatever list sits at its number, so
  // such bytes are left out; the rest go in runs of one call each.
  char glyphs[1024];
  size_t n = 0;
  for (const char* p = text;; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= kFirstChar && c < kFirstChar + kGlyphCount) glyphs[n++] = static_cast<char>(c);
    if (c == 0 || n == sizeof glyphs) {
      if (n) glCallLists(static_cast<GLsizei>(n), GL_UNSIGNED_BYTE, glyphs);
      n = 0;
      if (c == 0) break;
    }
  }
  glPopAttrib();
}

void BitmapFont::PrintF(unsigned int base, const char* format, ...) {
  if (!format) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Print(base, text);
}
