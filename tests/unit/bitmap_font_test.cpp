// BitmapFont over the platform's glyph lists, drawn into a real GL context.
#include "app/bitmap_font.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/gl_context.h"

namespace {

// Each test gets a new font in a view where one unit is one pixel, so raster positions read back
// from GL are pixel counts. Widths are measured by how far the raster position moves, shapes by
// reading the pixels back.
class BitmapFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_gl::MakeCurrent());
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 800, 0, 600, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL takes a bitmap's colour when the raster position is set, so white must be chosen before
    // the first glRasterPos.
    glColor3f(1, 1, 1);
    font = new BitmapFont(GetDC(nullptr), &reported, 20);
    ASSERT_NE(font->listBase, 0u);
  }
  // The pointer is null if SetUp stopped before making the font, and deleting null does nothing.
  void TearDown() override { delete font; }

  // How far a text moves the raster position from x = 100.
  float Advance(const char* text) {
    glRasterPos2i(100, 100);
    BitmapFont::Print(font->listBase, text);
    GLfloat pos[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    return pos[0] - 100.0f;
  }

  // Lit rows of what was drawn at baseline y = 100, as offsets from the baseline.
  std::pair<int, int> InkRows(const char* text) {
    glClear(GL_COLOR_BUFFER_BIT);
    glRasterPos2i(100, 100);
    BitmapFont::Print(font->listBase, text);
    std::vector<unsigned char> rgb(60 * 60 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // The square starts 5 pixels left of the text and 20 below its baseline, bottom row first, so
    // row 20 is offset 0 and the rows span offsets -20 to 39.
    glReadPixels(95, 80, 60, 60, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // With no lit pixel these starting values come back unchanged, low above high.
    int low = 1000, high = -1000;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        if (rgb[(y * 60 + x) * 3] > 128) {
          low = std::min(low, y + 80 - 100);
          high = std::max(high, y + 80 - 100);
        }
    return {low, high};
  }

  unsigned int reported = 0;
  BitmapFont* font = nullptr;
};

TEST_F(BitmapFontTest, MakesNinetySixGlyphListsAndReportsTheFirst) {
  EXPECT_EQ(reported, font->listBase);
  for (int i = 0; i < BitmapFont::kGlyphCount; ++i) ASSERT_TRUE(glIsList(font->listBase + i)) << i;
  // Copied because the font is gone by the time its lists are checked.
  const unsigned base = font->listBase;
  delete font;
  // If a check below stops the test, TearDown then deletes null and not the same font twice.
  font = nullptr;
  for (int i = 0; i < BitmapFont::kGlyphCount; ++i) ASSERT_FALSE(glIsList(base + i)) << i;
  font = new BitmapFont(GetDC(nullptr), &reported, 20);
}

TEST_F(BitmapFontTest, GlyphsSitOnTheBaselineAtTheRequestedCellHeight) {
  // A 20-pixel cell: capitals about 12 to 15 pixels tall, nothing below the line.
  auto [low, high] = InkRows("H");
  EXPECT_EQ(low, 0);
  // This is the offset of the topmost lit row, so 11 means twelve rows of ink.
  EXPECT_GE(high, 11);
  EXPECT_LE(high, 15);
  auto [gLow, gHigh] = InkRows("g");
  EXPECT_LT(gLow, -2) << "descender";
  EXPECT_LT(gHigh, high);
}

TEST_F(BitmapFontTest, EachGlyphAdvancesTheRasterPositionByItsWidth) {
  const float w = Advance("W"), i = Advance("i"), space = Advance(" ");
  EXPECT_GT(w, 12.0f);
  EXPECT_LT(w, 25.0f);
  EXPECT_GT(i, 2.0f);
  EXPECT_LT(i, w);
  EXPECT_GT(space, 2.0f);
  // A text is as wide as the sum of its glyphs: no kerning or extra spacing.
  EXPECT_FLOAT_EQ(Advance("Wi "), w + i + space);
  EXPECT_GT(Advance("Frame -> "), 60.0f);
}

TEST_F(BitmapFontTest, BytesWithoutGlyphsAreLeftOut) {
  const float a = Advance("A");
  // Covers bytes on both sides of the glyph range. Where char is signed, 0x80 and 0xff are
  // negative, so they must not be used as an index as they stand.
  EXPECT_FLOAT_EQ(Advance("\nA\x80\xff\x1f"), a);
  EXPECT_FLOAT_EQ(Advance("\xea\xb2\x8c"), 0.0f);  // UTF-8 text has no glyphs here
}

TEST_F(BitmapFontTest, NothingIsDrawnWithoutListsTextOrFormat) {
  EXPECT_EQ(Advance(nullptr), 0.0f);
  glRasterPos2i(100, 100);
  // glGenLists returns 0 when it fails, so 0 stands for no font.
  BitmapFont::Print(0, "Frame -> ");
  BitmapFont::PrintF(font->listBase, nullptr);
  GLfloat pos[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
  // An unmoved raster position shows that neither call printed a glyph.
  EXPECT_EQ(pos[0], 100.0f);
}

TEST_F(BitmapFontTest, PrintFFormatsLikeTheStandardPrintAndBoundsItsText) {
  glRasterPos2i(100, 100);
  BitmapFont::PrintF(font->listBase, " %5.3f", 60.0);
  GLfloat pos[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
  // The formatted text is judged by its width alone. 60.000 already has six characters, so the
  // minimum width of five adds no padding.
  EXPECT_FLOAT_EQ(pos[0] - 100.0f, Advance(" 60.000"));
  glRasterPos2i(100, 100);
  BitmapFont::PrintF(font->listBase, " %5d", 20);
  glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
  // Three spaces pad 20 to five characters, and the format's own leading space makes four.
  EXPECT_FLOAT_EQ(pos[0] - 100.0f, Advance("    20"));
  // The rate of two ticks in one millisecond.
  glRasterPos2i(100, 100);
  BitmapFont::PrintF(font->listBase, " %5.3f", static_cast<double>(INFINITY));
  glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
  // Infinity ignores the precision but is still padded to five characters.
  EXPECT_FLOAT_EQ(pos[0] - 100.0f, Advance("   inf"));

  // A text longer than the buffer is cut at 1023 bytes.
  const std::string longText(5000, 'i');
  // Starting at x = 0 makes the final position the text's width. GL tests the position against the
  // view only when it is set, so glyphs go on moving it past the right edge.
  glRasterPos2i(0, 100);
  BitmapFont::PrintF(font->listBase, "%s", longText.c_str());
  glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
  // Measured only after the position has been read, since Advance moves it.
  const float one = Advance("i");
  EXPECT_NEAR(pos[0], 1023 * one, 0.5f);
  // Print itself has no such limit.
  glRasterPos2i(0, 100);
  BitmapFont::Print(font->listBase, longText.c_str());
  glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
  // The same text through Print advances by all 5000 glyphs.
  EXPECT_NEAR(pos[0], 5000 * one, 0.5f);
}

TEST_F(BitmapFontTest, NoListsMeansNoFont) {
  // Lists cannot be made between glBegin and glEnd.
  BitmapFont probe(GetDC(nullptr), &reported, 20);
  glBegin(GL_POINTS);
  // Inside glBegin and glEnd, glGenLists fails and returns 0, which Create must pass on. The probe
  // is built beforehand, while lists can still be made.
  const unsigned base = probe.Create(GetDC(nullptr), "Arial", 20, FW_BOLD, FALSE);
  glEnd();
  EXPECT_EQ(base, 0u);
}

// Needs no GL context, so it does without the fixture.
TEST(FontMatch, BoldArialResolvesToItsMetricTwin) {
  platform::FontMatch m{};
  ASSERT_TRUE(platform::MatchFontFace("Arial", FW_BOLD, false, &m));
  EXPECT_STREQ(m.family, "Liberation Sans");
  // The family name alone would not show that the weight was honoured, so the file name must say
  // so too.
  EXPECT_NE(std::string(m.file).find("Bold"), std::string::npos) << m.file;
  EXPECT_FALSE(platform::MatchFontFace(nullptr, FW_BOLD, false, &m));
}

}  // namespace
