/*
 * Checks how TextureLoader turns BMP files into RGB images, then into GL display lists, and last
 * into the global texture table. The ConvertBitmap tests build files in memory, write them to a
 * scratch directory and compare the converted blocks byte for byte, without making a GL context.
 * The LoadTexture tests run the whole path, call the list they get and read the bound texture
 * back, and they are skipped where no context can be made. A refused file is judged by three
 * things together: the list 0, the message box and the line on stderr. The table test changes the
 * working directory and g_textureTable, which the whole process shares, and puts both back.
 */
#include "assets/textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "support/gl_context.h"
#include "support/message_boxes.h"
#include "support/scratch_dir.h"

using namespace bmp_builder;

namespace {

// 2 x 2, bottom row red then green, top row blue then white, rows padded to 8 bytes.
Bmp TwoByTwo() {
  Bmp bmp;
  // A pixel is stored blue, green, red, so 0, 0, 255 is red. Two pixels take 6 bytes and the last
  // two zeros of each row are padding.
  bmp.pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  return bmp;
}

// A scratch directory that lives as long as the object, so a test must finish with its files
// before the object goes out of scope.
class TempDir {
 public:
  TempDir() : dir_(testing_scratch::MakeDir("textures_test_")) {}
  ~TempDir() {
    // The error_code overload reports failure without throwing, which matters in a destructor: a
    // failed removal must not end the test program.
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::string path = dir_ + "/" + name;
    std::error_code ignored;
    // Names may hold directories, such as "pic/g1.bmp" in the table test, so the parents are made
    // first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Mode "wb" empties an existing file, so the loops below can write one name again for each
    // case.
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
  // ReadBitmap hands over two arrays, header and pixels, and ConvertBitmap a third. The caller
  // owns all three and frees them with delete[].
  uint8_t* pixels = loader.ReadBitmap(dir.Write("a.bmp", file).c_str(), &header, &pixelBytes);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixelBytes, 16u);  // biSizeImage 0: the padded size is computed
  uint8_t* image = loader.ConvertBitmap(header, 40, pixels, pixelBytes);
  ASSERT_NE(image, nullptr);
  // The first and third byte of each pixel change places: 0, 0, 255 becomes 255, 0, 0. The two
  // padding bytes stay at the end of each row, so the image is again 2 rows of 8 bytes.
  const Bytes expected = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  EXPECT_EQ(Bytes(image, image + 16), expected);
  delete[] image;
  delete[] header;
  delete[] pixels;
}

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0}, kYellow{255, 255, 0};
// 3 x 2: an odd width pads the rows of every kind.
const Picture kSix = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kYellow}};
// The order fixes the palette indexes: black is 0, red 1 and so on to yellow 5. The short names r,
// g, b, w and y in KindCases repeat these numbers and must change with it.
const std::vector<Rgb> kSixColours = {kBlack, kRed, kGreen, kBlue, kWhite, kYellow};

uint32_t IndexOf(Rgb c) {
  // A colour that is not in the list gives 6, one past the last entry.
  return static_cast<uint32_t>(std::find(kSixColours.begin(), kSixColours.end(), c) -
                               kSixColours.begin());
}

// One of the kinds an editor saves, holding `picture`.
struct KindCase {
  const char* name;
  Bmp bmp;
  // Rows are listed from the top down, while the converted image starts with the bottom row; Image
  // makes the step between the two.
  Picture picture;
};

Bmp Stored(int bits, uint32_t compression, const Bytes& pixels, bool topDown = false) {
  Bmp b;
  b.width = 3;
  // The sign only says how the rows are to be read. `pixels` must already be in the matching
  // order, which is why the callers that pass true here pass it to Rows as well.
  b.height = topDown ? -2 : 2;
  b.bits = static_cast<uint16_t>(bits);
  b.compression = compression;
  b.pixels = pixels;
  return b;
}

Bmp WithPalette(Bmp b, const std::vector<Rgb>& colours) {
  b.palette = PaletteOf(colours);
  // The count is written out because the table may be shorter than the bit depth allows: six
  // colours for 8 bits, where 256 would fit.
  b.coloursUsed = static_cast<uint32_t>(colours.size());
  return b;
}

Bmp WithMasks(Bmp b, std::vector<uint32_t> masks, uint32_t infoSize = 40) {
  b.masks = std::move(masks);
  // With 40 the masks follow the info header as a block of their own; with 124 they lie inside the
  // larger header.
  b.infoSize = infoSize;
  return b;
}

// A run-length coded picture of `width` x `height`.
Bmp RunLength(int bits, int width, int height, const Bytes& code) {
  // Compression 1 goes with 8 bits and 2 with 4 bits. Stored sets 3 x 2, so the real width and
  // height must be assigned after it.
  Bmp b = WithPalette(Stored(bits, bits == 8 ? 1 : 2, code), kSixColours);
  b.width = width;
  b.height = height;
  // The length of run-length code does not follow from width and height, so the header has to
  // state it.
  b.sizeImage = static_cast<uint32_t>(code.size());
  return b;
}

std::vector<KindCase> KindCases() {
  // Blue goes into the lowest byte, which comes first in the file: red 255, 0, 0 packs to 0xFF0000
  // and is stored as 0, 0, 255.
  auto bgr = [](Rgb c) { return uint32_t{c.b} | c.g << 8 | c.r << 16; };
  // Keeps the top five bits, so 255 becomes 31 and 0 stays 0. The colours of kSix use only these
  // two values and survive the trip exactly.
  auto five = [](uint8_t v) { return uint32_t{v} >> 3; };
  auto x555 = [&](Rgb c) { return five(c.r) << 10 | five(c.g) << 5 | five(c.b); };
  auto r565 = [&](Rgb c) { return five(c.r) << 11 | (uint32_t{c.g} >> 2) << 5 | five(c.b); };
  auto index = [](Rgb c) { return IndexOf(c); };
  const Rgb navy{0, 0, 128}, orange{255, 128, 0};
  // The 1-bit case stores orange as 1 and navy as 0, so its palette must list navy first.
  const Picture twoColours = {{navy, orange, navy}, {orange, orange, navy}};
  const Rgb R = kRed, G = kGreen, B = kBlue, W = kWhite, K = kBlack, Y = kYellow;
  const uint8_t r = 1, g = 2, b = 3, w = 4, y = 5;  // their places in kSixColours
  // In run-length code a count and a value make a run; 0, 0 ends the row, 0, 1 ends the picture,
  // 0, 2 is followed by a jump right and up, and 0 with 3 or more starts that many literal pixels,
  // padded to an even number of bytes. Pixels the code never reaches are expected black. In the
  // middle grey case 16 of 31 must come out as 132, since 16 * 255 / 31 is 131.6.
  return {
      {"24 bits", Stored(24, 0, Rows(kSix, 24, bgr)), kSix},
      {"24 bits, top row first", Stored(24, 0, Rows(kSix, 24, bgr, true), true), kSix},
      {"32 bits, the fourth byte ignored",
       Stored(32, 0, Rows(kSix, 32, [&](Rgb c) { return bgr(c) | 0xAAu << 24; })), kSix},
      {"32 bits, masks after the header",
       WithMasks(Stored(32, 3,
                        Rows(kSix, 32, [](Rgb c) { return uint32_t{c.r} | c.g << 8 | c.b << 16; })),
                 {0xFF, 0xFF00, 0xFF0000}),
       kSix},
      {"32 bits, masks in a version 5 header, top row first",
       WithMasks(Stored(32, 3,
                        Rows(
                            kSix, 32,
                            [](Rgb c) { return uint32_t{c.r} << 24 | c.g << 16 | c.b << 8; }, true),
                        true),
                 {0xFF000000, 0xFF0000, 0xFF00}, 124),
       kSix},
      {"32 bits, masks with alpha",
       WithMasks(Stored(32, 6, Rows(kSix, 32, bgr)), {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), kSix},
      {"16 bits, 5-5-5 by default", Stored(16, 0, Rows(kSix, 16, x555)), kSix},
      {"16 bits, 5-6-5 masks",
       WithMasks(Stored(16, 3, Rows(kSix, 16, r565)), {0xF800, 0x7E0, 0x1F}), kSix},
      {"16 bits, a middle grey of 5-5-5",
       Stored(16, 0,
              Rows({{kBlack, kBlack, kBlack}, {W, K, K}}, 16,
                   [](Rgb c) { return c.r ? 16u << 10 | 16u << 5 | 16u : 0u; })),
       {{K, K, K}, {{132, 132, 132}, K, K}}},
      {"8 bits", WithPalette(Stored(8, 0, Rows(kSix, 8, index)), kSixColours), kSix},
      {"8 bits, top row first",
       WithPalette(Stored(8, 0, Rows(kSix, 8, index, true), true), kSixColours), kSix},
      {"8 bits, an index past the table is black",
       WithPalette(Stored(8, 0, Rows({{R, R, R}, {R, R, R}}, 8, [](Rgb) { return 200u; })),
                   kSixColours),
       {{K, K, K}, {K, K, K}}},
      {"4 bits", WithPalette(Stored(4, 0, Rows(kSix, 4, index)), kSixColours), kSix},
      {"2 bits",
       WithPalette(Stored(2, 0, Rows({{R, G, B}, {K, K, R}}, 2, index)), {K, R, G, B}),
       {{R, G, B}, {K, K, R}}},
      {"1 bit",
       WithPalette(Stored(1, 0, Rows(twoColours, 1, [&](Rgb c) { return c == orange; })),
                   {navy, orange}),
       twoColours},
      // Bottom row: a counted run; middle: literal pixels (padded), then a run; top: a
      // jump over two pixels, a run, the end.
      {"run-length, 8 bits",
       RunLength(8, 5, 3, {5, r, 0, 0, 0, 3, g, b, w, 0, 2, y, 0, 0, 0, 2, 2, 0, 3, b, 0, 1}),
       {{K, K, B, B, B}, {G, B, W, Y, Y}, {R, R, R, R, R}}},
      {"run-length, 4 bits",
       RunLength(4, 5, 3, {5, r << 4 | g, 0, 0, 0, 3, g << 4 | b, w << 4,     2, y << 4 | y,
                           0, 0,          0, 2, 2, 0, 3,          b << 4 | b, 0, 1}),
       {{K, K, B, B, B}, {G, B, W, Y, Y}, {R, G, R, G, R}}},
      {"run-length, top row first",
       [&] {
         Bmp bmp = RunLength(8, 3, 2, {3, r, 0, 0, 3, g, 0, 1});
         // With a negative height the first coded row is the top one, so the red run is expected
         // above the green.
         bmp.height = -2;
         return bmp;
       }(),
       {{R, R, R}, {G, G, G}}},
      {"run-length, a run past the row end is cut there",
       RunLength(8, 3, 2, {5, r, 0, 0, 2, g, 0, 1}),
       {{G, G, K}, {R, R, R}}},
      {"run-length, a jump past the top ends the picture",
       RunLength(8, 3, 2, {1, r, 0, 2, 0, 5, 3, g, 0, 1}),
       {{K, K, K}, {R, K, K}}},
      {"run-length, without an end", RunLength(8, 3, 2, {3, b}), {{K, K, K}, {B, B, B}}},
      {"run-length, literal pixels cut short by the data",
       RunLength(8, 3, 2, {0, 5, r, g}),
       {{K, K, K}, {R, G, K}}},
      {"run-length, an odd byte at the end", RunLength(8, 3, 2, {2, y, 0}), {{K, K, K}, {Y, Y, K}}},
      {"run-length, no size in the header: the rest of the file",
       [&] {
         // No end of row stands between the runs: the white one fills columns 0 to 2, the green
         // one would start at column 3 and is dropped, and the top row stays black.
         Bmp bmp = RunLength(8, 3, 2, {3, w, 3, g});
         bmp.sizeImage = 0;
         return bmp;
       }(),
       {{K, K, K}, {W, W, W}}},
  };
}

// Each kind through ReadBitmap and ConvertBitmap: the picture, in RGB, bottom row first.
TEST(ConvertBitmap, ReadsTheKindsEditorsSave) {
  TempDir dir;
  TextureLoader loader;
  for (const KindCase& c : KindCases()) {
    SCOPED_TRACE(c.name);
    uint8_t* header = nullptr;
    uint32_t pixelBytes = 0, headerBytes = 0;
    uint8_t* pixels = loader.ReadBitmap(dir.Write("kind.bmp", c.bmp.File()).c_str(), &header,
                                        &pixelBytes, &headerBytes);
    ASSERT_NE(pixels, nullptr);
    // The header block is everything between the 14-byte file header and the pixels: info header,
    // masks and colour table. With 8 bits and six colours that is 40 + 6 * 4 = 64 bytes.
    EXPECT_EQ(headerBytes, c.bmp.File().size() - 14 - c.bmp.pixels.size());
    uint8_t* image = loader.ConvertBitmap(header, headerBytes, pixels, pixelBytes);
    ASSERT_NE(image, nullptr);
    const Bytes expected = Image(c.picture);
    EXPECT_EQ(Bytes(image, image + expected.size()), expected);
    delete[] image;
    delete[] header;
    delete[] pixels;
  }
}

// ConvertBitmap alone, handed blocks that do not hold what they claim.
TEST(ConvertBitmap, RefusesBlocksShorterThanTheirPicture) {
  const Bytes file = TwoByTwo().File();
  const Bytes eight = WithPalette(Stored(8, 0, Bytes(8, 1)), kSixColours).File();
  TextureLoader loader;
  // The info header starts at byte 14 and the pixels at 14 + 40 = 54. The picture needs 16 bytes,
  // so 15 is one too few; the next line likewise gives one byte less than the 40 of the header.
  EXPECT_EQ(loader.ConvertBitmap(file.data() + 14, 40, file.data() + 54, 15), nullptr);
  EXPECT_EQ(loader.ConvertBitmap(file.data() + 14, 39, file.data() + 54, 16), nullptr);
  // The colour table lies past a header block said to end with the info header.
  EXPECT_EQ(loader.ConvertBitmap(eight.data() + 14, 40, eight.data() + 78, 8), nullptr);
}

// Each case loads one file and says what shows: a list or 0, and which box.
class LoadTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests can make GL calls without
    // asking again.
    if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
  }
  // The image the list makes current, read back from GL.
  static Bytes CurrentImage(GLuint list, int* width, int* height) {
    // Calling the list binds its texture, and the queries that follow read whatever is bound. It
    // stays bound on return, which the settings check after it relies on.
    glCallList(list);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
    Bytes rgb(static_cast<size_t>(*width) * *height * 3);
    // Packs rows without padding. At the default alignment of 4 the second row of a 2 x 2 image
    // would start at byte 8 and end at 14, past the 12 bytes reserved.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
};

TEST_F(LoadTexture, TrueColoursAndFixedSettings) {
  TempDir dir;
  testing_boxes::Scope boxes;
  TextureLoader loader;
  // Set to another value first, so that the 4 read back below must come from LoadTexture.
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

// What remains unreadable: the box, and before it a line naming the file and why.
TEST_F(LoadTexture, UnreadableFilesGiveTheNotFoundBoxAndALineSayingWhy) {
  // Changes the description before the file is built, whereas `edit` changes bytes of a finished
  // file: the pixel offset at byte 10 or the info header size at byte 14.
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
  const Bytes eightColours = PaletteOf(std::vector<Rgb>(8, Rgb{1, 2, 3}));
  struct Case {
    const char* name;
    Bytes file;
    // A part of the reason expected on stderr, so that a file refused on other grounds fails the
    // test.
    const char* why;
  };
  // The good file has 14 + 40 + 16 = 70 bytes. Cut to 40 it still names pixel offset 54, so the
  // offset is what gets reported; without its last byte it holds 15 of 16 pixel bytes. An image
  // size of 8 covers one of the two rows.
  const Case cases[] = {
      {"not BM", edit(good, [](Bytes& b) { b[0] = 'X'; }), "does not start with a BMP file header"},
      {"truncated file header", Bytes(good.begin(), good.begin() + 10),
       "does not start with a BMP file header"},
      {"truncated info header", Bytes(good.begin(), good.begin() + 40),
       "pixel offset lies outside the file"},
      {"truncated pixels", Bytes(good.begin(), good.end() - 1), "ends inside its pixels"},
      {"bfOffBits below 54", edit(good, [](Bytes& b) { Set32(b, 10, 20); }),
       "pixel offset lies outside"},
      {"bfOffBits below 14", edit(good, [](Bytes& b) { Set32(b, 10, 4); }),
       "pixel offset lies outside"},
      {"bfOffBits past the end", edit(good, [](Bytes& b) { Set32(b, 10, 0xfffffff0u); }),
       "pixel offset lies outside"},
      {"width 0", bmp([](Bmp& b) { b.width = 0; }), "width or height is not positive"},
      {"negative width", bmp([](Bmp& b) { b.width = -2; }), "width or height is not positive"},
      {"height 0", bmp([](Bmp& b) { b.height = 0; }), "width or height is not positive"},
      {"huge width", bmp([](Bmp& b) { b.width = 0x7fffffff; }), "larger than 64 MiB"},
      {"huge negative height", bmp([](Bmp& b) { b.height = INT32_MIN; }), "larger than 64 MiB"},
      {"huge biSizeImage", bmp([](Bmp& b) { b.sizeImage = 0xffffffffu; }),
       "ends inside its pixels"},
      {"biSizeImage short of the rows", bmp([](Bmp& b) { b.sizeImage = 8; }),
       "image size is short of its rows"},
      {"run-length picture beyond 64 MiB", bmp([&](Bmp& b) {
         b.bits = 8;
         b.compression = 1;
         b.palette = eightColours;
         b.pixels = {0, 1};
         // The two bytes of code are complete, but the picture they describe has 2^32 pixels: the
         // limit is on the decoded size, not on the file.
         b.width = b.height = 0x10000;
       }),
       "larger than 64 MiB"},
      {"run-length code far too short for its picture", bmp([&](Bmp& b) {
         b.bits = 8;
         b.compression = 1;
         b.palette = eightColours;
         b.pixels = {0, 1};
         // 65536 pixels decode to far less than 64 MiB, so the size limit does not apply. A pair
         // of code bytes covers at most 255 pixels, which two bytes cannot stretch to this
         // picture.
         b.width = b.height = 256;
       }),
       "run-length code is far too short"},
      {"no bits per pixel, huge picture", bmp([](Bmp& b) {
         b.bits = 0;
         b.pixels.clear();
         // With 0 bits a row takes 0 bytes at any width, so a size limit alone would let this
         // picture through; the bit depth has to be the reason.
         b.width = b.height = 0x10000000;
       }),
       "bits per pixel are none of"},
      {"row size times rows beyond 64 bits", bmp([](Bmp& b) {
         b.bits = 0xffff;
         b.width = 0x7fffffff;
         // About 2^16 * 2^31 * 2^31 = 2^78 bits, more than a 64-bit product can hold. The expected
         // reason is the bit depth, not a size worked out from these numbers.
         b.height = INT32_MIN;
       }),
       "bits per pixel are none of"},
      {"64 bits per pixel", bmp([](Bmp& b) { b.bits = 64; }), "bits per pixel are none of"},
      {"24 bits with colour masks", bmp([](Bmp& b) {
         b.compression = 3;
         b.masks = {0xFF0000, 0xFF00, 0xFF};
       }),
       "neither 16 nor 32 bits"},
      {"colour masks missing", bmp([](Bmp& b) {
         b.bits = 16;
         b.compression = 3;
       }),
       "colour masks are missing"},
      {"JPEG inside", bmp([](Bmp& b) { b.compression = 4; }), "JPEG or PNG"},
      {"PNG inside", bmp([](Bmp& b) { b.compression = 5; }), "JPEG or PNG"},
      {"unknown compression", bmp([](Bmp& b) { b.compression = 9; }), "compression is unknown"},
      {"run-length coding of 24 bits", bmp([](Bmp& b) { b.compression = 1; }),
       "run-length coding does not match"},
      {"old OS/2 header", bmp([](Bmp& b) { b.infoSize = 12; }), "old OS/2 header"},
      {"info header too short", bmp([](Bmp& b) { b.infoSize = 20; }), "info header is too short"},
      {"colour table missing", bmp([](Bmp& b) {
         b.bits = 8;
         // Two rows of 2 pixels padded to 4 bytes make 8, so the pixels are complete and only the
         // table is absent.
         b.pixels = Bytes(8, 0);
       }),
       "colour table is missing"},
      {"colour table past the headers",
       edit(bmp([&](Bmp& b) {
              // Info header and table take 40 + 8 * 4 = 72 bytes. The size of 300 written at byte
              // 14 puts the start of the table beyond them.
              b.bits = 8;
              b.palette = eightColours;
              b.pixels = Bytes(8, 0);
            }),
            [](Bytes& b) { Set32(b, 14, 300); }),
       "colour table lies past its headers"},
  };
  TempDir dir;
  TextureLoader loader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_boxes::Scope boxes;
    const std::string path = dir.Write("case.bmp", c.file);
    // Capture surrounds the load alone, so the text holds nothing but what LoadTexture wrote.
    testing::internal::CaptureStderr();
    EXPECT_EQ(loader.LoadTexture(path.c_str()), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 can match only at the start, so 0 means that the line begins with the
    // path.
    EXPECT_EQ(err.rfind(path + ": not read as a picture: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "texture file not found");
    EXPECT_EQ(boxes.boxes()[0].caption, "(null)");
    EXPECT_EQ(boxes.boxes()[0].type, MB_OK);
  }
  testing_boxes::Scope boxes;
  const std::string missing = dir.path() + "/missing.bmp";
  testing::internal::CaptureStderr();
  EXPECT_EQ(loader.LoadTexture(missing.c_str()), 0u);
  // The full text is compared here, because this one message covers three causes and does not tell
  // them apart.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            missing +
                ": not read as a picture: it is missing, not a plain file, or larger than "
                "64 MiB\n");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "texture file not found");
}

// A picture stored top row first comes up the same way as one stored bottom row first.
TEST_F(LoadTexture, TopDownPictureIsUploadedTheRightWayUp) {
  TempDir dir;
  testing_boxes::Scope boxes;
  TextureLoader loader;
  Bmp bmp = TwoByTwo();
  bmp.height = -2;
  // The rows of TwoByTwo in the other order, blue and white first. With the height of -2 it is the
  // same picture, so the bytes read back equal those of the first test.
  bmp.pixels = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  GLuint list = loader.LoadTexture(dir.Write("top-down.bmp", bmp.File()).c_str());
  ASSERT_NE(list, 0u);
  EXPECT_TRUE(boxes.boxes().empty());
  int w = 0, h = 0;
  Bytes rgb = CurrentImage(list, &w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(rgb, (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
}

TEST_F(LoadTexture, TableLoadsSixEntriesInOrderAndMissingOnesStayZero) {
  TempDir dir;
  // Five of the six pictures are written; the menu's is left out to show what one failure does to
  // the rest.
  const Bytes good = TwoByTwo().File();
  for (const char* path : {"pic/g1.bmp", "pic/cloud.bmp", "obj/tank/stank/wheel.bmp",
                           "obj/tank/stank/tank1-tr.bmp", "obj/grd/grd1.bmp"}) {
    dir.Write(path, good);
  }
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The table's paths are relative to the working directory. It is changed back right after the
  // load, before any assertion on the result can leave the test.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  testing_boxes::Scope boxes;
  TextureLoader loader;
  TextureTable* before = g_textureTable;
  // Starts without a table, so the one found afterwards must come from LoadTextureTable. The old
  // pointer is put back at the end.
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
  // Rising list names stand for the order of loading.
  EXPECT_LT(list[TextureTable::barrel], list[TextureTable::sky]);
  EXPECT_LT(list[TextureTable::sky], list[TextureTable::wheel]);
  EXPECT_LT(list[TextureTable::wheel], list[TextureTable::body]);
  EXPECT_LT(list[TextureTable::body], list[TextureTable::terrain]);
  for (int unused : {1, 7, 8, 9}) EXPECT_EQ(list[unused], 0u);

  // A missing entry leaves the texture made current last.
  UseTexture(TextureTable::terrain);
  // Entry 0 must not unbind anything: the width read next is still the 2 of the terrain picture.
  UseTexture(TextureTable::menu);
  int w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, 2);
  // Freeing the table takes each list's texture object with it.
  const GLuint terrainList = list[TextureTable::terrain];
  GLint terrainTexture = 0;
  // The menu call bound nothing, so this is the terrain's texture. Its name has to be fetched
  // before the table is freed, as the check afterwards asks whether that object is gone.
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
