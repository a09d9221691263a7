// Fonts: a face request resolved by fontconfig, its glyphs rasterised by
// FreeType and compiled as glBitmap display lists placed on the baseline.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <GL/gl.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/internal.h"

namespace {
// Checks the kind before the downcast, so null and objects other than fonts both give null.
FontRec* AsFont(HGDIOBJ obj) {
  auto* g = static_cast<GdiObject*>(obj);
  return g && g->kind == GdiKind::font ? static_cast<FontRec*>(g) : nullptr;
}

// Maps the Windows scale of 0 to 1000 onto fontconfig's own: 700 gives bold and 300 light. Zero,
// which means no preference, falls through to regular along with 400 to 499.
int FontconfigWeight(int weight) {
  if (weight >= 800) return FC_WEIGHT_EXTRABOLD;
  if (weight >= 700) return FC_WEIGHT_BOLD;
  if (weight >= 600) return FC_WEIGHT_DEMIBOLD;
  if (weight >= 500) return FC_WEIGHT_MEDIUM;
  if (weight > 0 && weight < 400) return FC_WEIGHT_LIGHT;
  return FC_WEIGHT_REGULAR;
}

// fontconfig answers every request with something; a face of another family
// means the one asked for (or its metric twin) is not installed.
bool FamilyAccepted(const char* asked, const char* got) {
  if (strcasecmp(asked, got) == 0) return true;
  static const char* const twins[][2] = {
      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
  };
  for (const auto& t : twins)
    if (strcasecmp(asked, t[0]) == 0 && strcasecmp(got, t[1]) == 0) return true;
  return false;
}

// One bitmap glyph: rows bottom-up, each padded to whole bytes, as glBitmap reads them.
void CompileGlyph(FT_Face face, unsigned code, bool symbol, GLuint list) {
  // Symbol fonts keep their characters from 0xF000 up, so code 0x41 is looked up as 0xF041 first
  // and as plain 0x41 if that is absent.
  FT_ULong charCode = symbol ? 0xF000u + code : code;
  FT_UInt index = FT_Get_Char_Index(face, charCode);
  if (index == 0 && symbol) index = FT_Get_Char_Index(face, code);
  // The list is compiled even when the glyph fails to load; it is then empty, and calling it draws
  // nothing and does not advance.
  glNewList(list, GL_COMPILE);
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int width = static_cast<int>(bm.width);
    const int rows = static_cast<int>(bm.rows);
    const int rowBytes = (width + 7) / 8;
    std::vector<GLubyte> bits(static_cast<size_t>(rowBytes) * rows);
    for (int r = 0; r < rows; ++r) {
      // src is row r counted from the top, whichever way the bitmap is stored; the writes below go
      // to rows - 1 - r because glBitmap wants the bottom row first.
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
      if (bm.pitch < 0) src = bm.buffer + static_cast<ptrdiff_t>(rows - 1 - r) * -bm.pitch;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        std::memcpy(&bits[static_cast<size_t>(rows - 1 - r) * rowBytes], src, rowBytes);
      } else {
        // Packs grey pixels into bits, leftmost in the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < width; ++x)
          if (src[x] >= 128)
            bits[static_cast<size_t>(rows - 1 - r) * rowBytes + x / 8] |= 0x80 >> (x % 8);
      }
    }
    // FreeType counts in 64ths of a pixel; adding 32 rounds to the nearest whole one, so 480 (7.5
    // pixels) becomes 8.
    const float advance = static_cast<float>((slot->advance.x + 32) >> 6);
    // The origin is measured from the bitmap's lower left corner. A glyph of 12 rows whose top is
    // 9 above the baseline gets 3, so three rows hang below it.
    glBitmap(width, rows, static_cast<float>(-slot->bitmap_left),
             static_cast<float>(rows - slot->bitmap_top), advance, 0.0f,
             bits.empty() ? nullptr : bits.data());
  }
  glEndList();
}
}  // namespace

// Fills out only on success. A true result means that fontconfig offered some face, not that it is
// the one asked for; the caller compares the family names.
bool platform::MatchFontFace(const char* face, int weight, bool italic, FontMatch* out) {
  if (!face || !out || !FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  FcPatternAddInteger(pattern, FC_WEIGHT, FontconfigWeight(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Any pixel height may be requested later, so only outline faces are wanted.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch: the first applies the user's aliases, the
  // second fills in what the request left open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  bool ok = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The strings belong to the match, so they are copied out before it is destroyed.
    std::snprintf(out->family, sizeof out->family, "%s", reinterpret_cast<const char*>(family));
    std::snprintf(out->file, sizeof out->file, "%s", reinterpret_cast<const char*>(file));
    out->index = index;
  }
  FcPatternDestroy(match);
  return ok;
}

// Only records the request; no font file is looked up until UseFontBitmapsWithBlanks. Width,
// angles, underline, strike-out and the precision and quality hints are ignored.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face) {
  auto* f = new FontRec;
  f->height = height;
  f->weight = weight;
  f->italic = italic != 0;
  f->charSet = charSet;
  f->face = face ? face : "";
  return f;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  // A context starts with no font: selecting the null that the first selection returned
  // puts it back that way, so that the font can then be deleted.
  if (hdc && !obj) {
    HGDIOBJ previous = hdc->font;
    hdc->font = nullptr;
    return previous;
  }
  // Anything but a font is refused with null, and the current selection stays.
  FontRec* font = AsFont(obj);
  if (!hdc || !font) return nullptr;
  HGDIOBJ previous = hdc->font;
  hdc->font = font;
  return previous;
}

HGDIOBJ platform::SelectedFont(HDC hdc) { return hdc ? hdc->font : nullptr; }

// Compiles one list per character, character first + i into list listBase + i: with first 32 and
// base 1000, code 65 lands in list 1033. The GL context must be current. FALSE means that no list
// was compiled.
BOOL platform::UseFontBitmapsWithBlanks(HDC hdc, DWORD first, DWORD count, DWORD listBase) {
  if (!hdc || !hdc->font || count == 0 || listBase == 0) return FALSE;
  const FontRec& font = *hdc->font;
  platform::FontMatch match{};
  if (!platform::MatchFontFace(font.face.c_str(), font.weight, font.italic, &match)) return FALSE;
  // A substitute face is reported but still used, so text appears even without the requested font.
  if (!FamilyAccepted(font.face.c_str(), match.family))
    std::fprintf(stderr, "font \"%s\" is not installed; using \"%s\"\n", font.face.c_str(),
                 match.family);

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return FALSE;
  FT_Face face = nullptr;
  BOOL ok = FALSE;
  if (FT_New_Face(library, match.file, match.index, &face) == 0) {
    // A positive height is the character cell (ascent plus descent), a negative one the em.
    FT_Size_RequestRec request{};
    request.type = font.height >= 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // Sizes are in 64ths of a pixel: a height of 24 or -24 becomes 1536. Zero leaves the choice to
    // us and becomes 16 pixels.
    request.height = static_cast<FT_Long>(font.height >= 0 ? font.height : -font.height) << 6;
    if (request.height == 0) request.height = 16 << 6;
    const bool symbol = font.charSet == SYMBOL_CHARSET;
    // If the face has no symbol map this fails and the current map stays, which the second lookup
    // in CompileGlyph relies on.
    if (symbol) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    if (FT_Request_Size(face, &request) == 0) {
      // glBitmap reads its bits while the list is compiled, under these unpack settings. Rows are
      // padded to single bytes, so the default alignment of 4 would skew the glyphs; the caller's
      // settings come back with the pop.
      glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
      for (DWORD i = 0; i < count; ++i) CompileGlyph(face, first + i, symbol, listBase + i);
      glPopClientAttrib();
      ok = TRUE;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return ok;
}
