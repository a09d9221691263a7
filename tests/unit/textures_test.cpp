#include "assets/textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gl_context.h"
#include "support/message_boxes.h"
#include "support/scratch_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = v & 0xff;
  b[at + 1] = v >> 8;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xff;
}

// A BMP file: headers, an optional colour table, then the pixel bytes given.
struct Bmp {
  int32_t width = 2, height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  uint32_t paletteBytes = 0;
  Bytes pixels;

  Bytes File() const {
    Bytes b(54 + paletteBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size() + pixels.size()));
    Put32(b, 10, 54 + paletteBytes);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    Put32(b, 34, sizeImage);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }
};

// 2 x 2, bottom row red then green, top row blue then white, rows padded to 8 bytes.
Bmp TwoByTwo() {
  Bmp bmp;
  bmp.pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  return bmp;
}

class TempDir {
 public:
  TempDir() : dir_(testing_scratch::MakeDir("textures_test_")) {}
  ~TempDir() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::string path = dir_ + "/" + name;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  const std::string& path() const { return dir_; }

 private:
  std::string dir_;
};

TEST(ConvertBitmap, SwapsToRgbAndKeepsRowPadding) {
  Bmp bmp = TwoByTwo();
  Bytes file = bmp.File();
  TextureLoader loader;
  TempDir dir;
  uint8_t* header = nullptr;
  uint32_t pixelBytes = 0;
  uint8_t* pixels = loader.ReadBitmap(dir.Write("a.bmp", file).c_str(), &header, &pixelBytes);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixelBytes, 16u);  // biSizeImage 0: the padded size is computed
  uint8_t* image = loader.ConvertBitmap(header, pixels, pixelBytes);
  ASSERT_NE(image, nullptr);
  const Bytes expected = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  EXPECT_EQ(Bytes(image, image + 16), expected);
  delete[] image;
  delete[] header;
  delete[] pixels;
}

// ConvertBitmap alone, handed a pixel block too short for its rows.
TEST(ConvertBitmap, RefusesAPixelBlockShorterThanItsRows) {
  Bytes file = TwoByTwo().File();
  TextureLoader loader;
  EXPECT_EQ(loader.ConvertBitmap(file.data() + 14, file.data() + 54, 15), nullptr);
}

// Each case loads one file and says what shows: a list or 0, and which box.
class LoadTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
  }
  // The image the list makes current, read back from GL.
  static Bytes CurrentImage(GLuint list, int* width, int* height) {
    glCallList(list);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
    Bytes rgb(static_cast<size_t>(*width) * *height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
};

TEST_F(LoadTexture, TrueColoursAndFixedSettings) {
  TempDir dir;
  testing_boxes::Scope boxes;
  TextureLoader loader;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint list = loader.LoadTexture(dir.Write("a.bmp", TwoByTwo().File()).c_str());
  ASSERT_NE(list, 0u);
  EXPECT_TRUE(boxes.boxes().empty());
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 4);
  int w = 0, h = 0;
  Bytes rgb = CurrentImage(list, &w, &h);
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 2);
  EXPECT_EQ(rgb, (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
  const struct {
    GLenum name;
    GLint value;
  } settings[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                  {GL_TEXTURE_WRAP_T, GL_REPEAT},
                  {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                  {GL_TEXTURE_MIN_FILTER, GL_NEAREST}};
  for (const auto& s : settings) {
    GLint got = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, s.name, &got);
    EXPECT_EQ(got, s.value) << std::hex << s.name;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LoadTexture, BadFilesGiveTheirBoxOrABlackPicture) {
  enum Outcome { kNotFound, kNotConverted, kBlack };
  auto bmp = [](auto change) {
    Bmp b = TwoByTwo();
    change(b);
    return b.File();
  };
  auto edit = [](Bytes b, auto change) {
    change(b);
    return b;
  };
  const Bytes good = TwoByTwo().File();
  struct Case {
    const char* name;
    Bytes file;
    Outcome outcome;
  };
  const Case cases[] = {
      {"not BM", edit(good, [](Bytes& b) { b[0] = 'X'; }), kNotFound},
      {"truncated file header", Bytes(good.begin(), good.begin() + 10), kNotFound},
      {"truncated info header", Bytes(good.begin(), good.begin() + 40), kNotFound},
      {"truncated pixels", Bytes(good.begin(), good.end() - 1), kNotFound},
      {"bfOffBits below 54", edit(good, [](Bytes& b) { Put32(b, 10, 20); }), kNotFound},
      {"bfOffBits below 14", edit(good, [](Bytes& b) { Put32(b, 10, 4); }), kNotFound},
      {"bfOffBits past the end", edit(good, [](Bytes& b) { Put32(b, 10, 0xfffffff0u); }),
       kNotFound},
      {"width 0", bmp([](Bmp& b) { b.width = 0; }), kNotFound},
      {"negative width", bmp([](Bmp& b) { b.width = -2; }), kNotFound},
      {"height 0", bmp([](Bmp& b) { b.height = 0; }), kNotFound},
      {"huge width", bmp([](Bmp& b) { b.width = 0x7fffffff; }), kNotFound},
      {"huge negative height", bmp([](Bmp& b) { b.height = INT32_MIN; }), kNotFound},
      {"huge biSizeImage", bmp([](Bmp& b) { b.sizeImage = 0xffffffffu; }), kNotFound},
      {"biSizeImage short of the rows", bmp([](Bmp& b) { b.sizeImage = 8; }), kNotFound},
      {"huge compressed picture", bmp([](Bmp& b) {
         b.compression = 1;
         b.sizeImage = 16;
         b.width = b.height = 0x10000;
       }),
       kNotFound},
      {"no bits per pixel, huge picture", bmp([](Bmp& b) {
         b.bits = 0;
         b.pixels.clear();
         b.width = b.height = 0x10000000;
       }),
       kNotFound},
      {"row size times rows beyond 64 bits", bmp([](Bmp& b) {
         b.bits = 0xffff;
         b.width = 0x7fffffff;
         b.height = INT32_MIN;
       }),
       kNotFound},
      {"negative height", bmp([](Bmp& b) { b.height = -2; }), kNotConverted},
      {"8-bit palette", bmp([](Bmp& b) {
         b.bits = 8;
         b.paletteBytes = 1024;
         b.pixels = Bytes(8, 1);
       }),
       kBlack},
      {"RLE compressed", bmp([](Bmp& b) {
         b.bits = 8;
         b.compression = 1;
         b.paletteBytes = 1024;
         b.pixels = {4, 1, 0, 1};
         b.sizeImage = 4;
       }),
       kBlack},
  };
  TempDir dir;
  TextureLoader loader;
  GLuint colourful = loader.LoadTexture(dir.Write("good.bmp", good).c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_boxes::Scope boxes;
    GLuint list = loader.LoadTexture(dir.Write("case.bmp", c.file).c_str());
    if (c.outcome == kBlack) {
      ASSERT_NE(list, 0u);
      EXPECT_TRUE(boxes.boxes().empty());
      glCallList(colourful);
      int w = 0, h = 0;
      EXPECT_EQ(CurrentImage(list, &w, &h), Bytes(12, 0));
      continue;
    }
    EXPECT_EQ(list, 0u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              c.outcome == kNotFound ? "texture file not found" : "texture file 변환 못함");
    EXPECT_EQ(boxes.boxes()[0].caption, "(null)");
    EXPECT_EQ(boxes.boxes()[0].type, MB_OK);
  }
  testing_boxes::Scope boxes;
  EXPECT_EQ(loader.LoadTexture((dir.path() + "/missing.bmp").c_str()), 0u);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "texture file not found");
}

TEST_F(LoadTexture, TableLoadsSixEntriesInOrderAndMissingOnesStayZero) {
  TempDir dir;
  const Bytes good = TwoByTwo().File();
  for (const char* path : {"pic/g1.bmp", "pic/cloud.bmp", "obj/tank/stank/wheel.bmp",
                           "obj/tank/stank/tank1-tr.bmp", "obj/grd/grd1.bmp"}) {
    dir.Write(path, good);
  }
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  testing_boxes::Scope boxes;
  TextureLoader loader;
  TextureTable* before = g_textureTable;
  g_textureTable = nullptr;
  LoadTextureTable(loader);
  ASSERT_EQ(chdir(old), 0);
  ASSERT_NE(g_textureTable, nullptr);
  const unsigned int* list = g_textureTable->list;
  // The menu picture is missing: one box, its entry 0, the others loaded in order.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "texture file not found");
  EXPECT_EQ(list[TextureTable::menu], 0u);
  EXPECT_NE(list[TextureTable::barrel], 0u);
  EXPECT_LT(list[TextureTable::barrel], list[TextureTable::sky]);
  EXPECT_LT(list[TextureTable::sky], list[TextureTable::wheel]);
  EXPECT_LT(list[TextureTable::wheel], list[TextureTable::body]);
  EXPECT_LT(list[TextureTable::body], list[TextureTable::terrain]);
  for (int unused : {1, 7, 8, 9}) EXPECT_EQ(list[unused], 0u);

  // A missing entry leaves the texture made current last.
  UseTexture(TextureTable::terrain);
  UseTexture(TextureTable::menu);
  int w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, 2);
  // Freeing the table takes each list's texture object with it.
  const GLuint terrainList = list[TextureTable::terrain];
  GLint terrainTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &terrainTexture);
  ASSERT_TRUE(glIsTexture(static_cast<GLuint>(terrainTexture)));
  FreeTextureTable();
  EXPECT_EQ(g_textureTable, nullptr);
  EXPECT_FALSE(glIsList(terrainList));
  EXPECT_FALSE(glIsTexture(static_cast<GLuint>(terrainTexture)));
  UseTexture(TextureTable::sky);  // no table: nothing happens
  g_textureTable = before;
}

}  // namespace
