/*
 * Turns UTF-8 text into filled blocks on an image, using glyphs stored as rows of characters. Text
 * is first decoded to code points, then one shared walk looks up each glyph and hands it to a
 * callback with its horizontal offset. Measuring and drawing both go through that walk, so a width
 * computed for centring agrees with what is later drawn. The glyph table is the sole state and is
 * not changed once built.
 */
#include "datagen/pixel_font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace datagen {
namespace {

// Rows should all be as long as the first: the width is read from the first row alone, while
// drawing follows each row to its terminator. A longer row would run into the next glyph's space.
struct Glyph {
  char32_t code;
  std::vector<const char*> rows;  // '#' is ink
};

// Built on the first call and kept until the program ends, so the pointers that Find hands out
// stay valid.
const std::vector<Glyph>& Glyphs() {
  static const std::vector<Glyph> glyphs = {
      {U'게',
       {"................", "..........#..#..", ".#####....#..#..", ".....#....#..#..",
        ".....#....#..#..", ".....#....#..#..", ".....#..###..#..", "....#.....#..#..",
        "....#.....#..#..", "...#......#..#..", "..#.......#..#..", ".#........#..#..",
        "..........#..#..", "..........#..#..", "..........#..#..", "................"}},
      {U'임',
       {"................", "....###.....#...", "...#...#....#...", "..#.....#...#...",
        "..#.....#...#...", "...#...#....#...", "....###.....#...", "............#...",
        "................", "...#########....", "...#.......#....", "...#.......#....",
        "...#.......#....", "...#########....", "................", "................"}},
      {U'시',
       {"................", "...........#....", ".....#.....#....", ".....#.....#....",
        ".....#.....#....", "....#.#....#....", "....#.#....#....", "...#...#...#....",
        "...#...#...#....", "..#.....#..#....", ".#.......#.#....", "...........#....",
        "...........#....", "...........#....", "...........#....", "................"}},
      {U'작',
       {"................", "...........#....", ".#######...#....", "....#......#....",
        "....#......###..", "...#.#.....#....", "..#...#....#....", ".#.....#...#....",
        "...........#....", "................", "..##########....", "...........#....",
        "...........#....", "...........#....", "...........#....", "................"}},
      {U'끝',
       {"................", ".#####.######...", ".....#......#...", ".....#......#...",
        ".....#......#...", "................", ".##############.", "................",
        "..###########...", "..#.............", "..###########...", "..#.............",
        "..#.............", "..###########...", "................", "................"}},
      {U'내',
       {"................", "..........#..#..", ".#........#..#..", ".#........#..#..",
        ".#........#..#..", ".#........#..#..", ".#........####..", ".#........#..#..",
        ".#........#..#..", ".######...#..#..", "..........#..#..", "..........#..#..",
        "..........#..#..", "..........#..#..", "..........#..#..", "................"}},
      {U'기',
       {"................", "............#...", ".#######....#...", ".......#....#...",
        ".......#....#...", ".......#....#...", "......#.....#...", "......#.....#...",
        ".....#......#...", "....#.......#...", "...#........#...", "..#.........#...",
        "............#...", "............#...", "............#...", "................"}},
      {U'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {U'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {U'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
      {U'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
      {U'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
      {U'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
      {U'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
  };
  return glyphs;
}

// Expects well-formed UTF-8, since continuation bytes are not checked. A sequence cut off by the
// end of the text yields the bits gathered so far.
std::u32string Decode(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // The mask strips the length marker from the lead byte. For U+AC8C, bytes EA B2 8C, extra is 2
    // and the mask 0x0F: 0x0A becomes 0x2B2, then 0xAC8C.
    char32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += code;
    i += 1 + extra;
  }
  return out;
}

// Null means a space, which has no glyph but still takes up width; callers must test for it. Any
// other character absent from the table ends the program with a message.
const Glyph* Find(char32_t code) {
  for (const Glyph& g : Glyphs()) {
    if (g.code == code) return &g;
  }
  if (code == U' ') return nullptr;
  std::fprintf(stderr, "pixel font: no glyph for U+%04X\n", static_cast<unsigned>(code));
  std::abort();
}

int GlyphWidth(const Glyph& g) {
  return static_cast<int>(std::char_traits<char>::length(g.rows[0]));
}

// Blank space after a glyph, and the width of a space, by glyph size.
constexpr int kWideGap = 2, kNarrowGap = 1, kWideSpace = 8, kNarrowSpace = 3;

// Calls visit with each glyph and its scaled offset from the start of the text, and returns the
// total advance, including the gap after the last glyph.
template <typename Visit>
int Walk(const std::u32string& codes, int scale, Visit visit) {
  int x = 0;
  bool wide = false;
  for (char32_t code : codes) {
    const Glyph* g = Find(code);
    if (!g) {
      // A space takes its size from the glyph before it, so one at the very start counts as
      // narrow.
      x += (wide ? kWideSpace : kNarrowSpace) * scale;
      continue;
    }
    wide = GlyphWidth(*g) > 8;
    visit(*g, x);
    x += (GlyphWidth(*g) + (wide ? kWideGap : kNarrowGap)) * scale;
  }
  return x;
}

}  // namespace

int TextWidth(const std::string& text, int scale) {
  int width = Walk(Decode(text), scale, [](const Glyph&, int) {});
  // No trailing gap after the last glyph.
  std::u32string codes = Decode(text);
  // Walk leaves a gap after every glyph, so the last one comes off here. Five narrow capitals at
  // scale 2 advance 5 * 12 = 60 and measure 58. The 8-pixel limit must match the one in Walk. A
  // trailing space keeps its full width.
  if (!codes.empty()) {
    const Glyph* last = Find(codes.back());
    if (last) width -= (GlyphWidth(*last) > 8 ? kWideGap : kNarrowGap) * scale;
  }
  return width;
}

// Spaces are not visited, so empty or blank text has height 0.
int TextHeight(const std::string& text, int scale) {
  int height = 0;
  Walk(Decode(text), scale, [&](const Glyph& g, int) {
    height = std::max(height, static_cast<int>(g.rows.size()) * scale);
  });
  return height;
}

void DrawText(Image& image, int x, int y, const std::string& text, int scale, Rgb color) {
  Walk(Decode(text), scale, [&](const Glyph& g, int offset) {
    for (size_t row = 0; row < g.rows.size(); ++row) {
      for (int col = 0; g.rows[row][col]; ++col) {
        if (g.rows[row][col] != '#') continue;
        // Each inked cell becomes a block of scale by scale pixels; other cells are left
        // untouched, so the background shows through. Glyphs of different heights line up at the
        // top.
        image.FillRect(x + offset + col * scale, y + static_cast<int>(row) * scale,
                       x + offset + (col + 1) * scale, y + static_cast<int>(row + 1) * scale,
                       color);
      }
    }
  });
}

}  // namespace datagen
