// The six pictures: ground, camouflage, gun metal, tracks, sky and the menu.
#include <algorithm>
#include <cmath>

#include "datagen/content.h"
#include "datagen/pixel_font.h"

namespace datagen {
namespace {

double SmoothStep(double a, double b, double v) {
  double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Per-pixel grain, +-amount, so flat areas do not look painted.
Rgb Grain(Rgb c, int x, int y, uint32_t seed, double amount) {
  return Scale(c, 1.0 + amount * (2 * Hash01(x, y, seed) - 1));
}

}  // namespace

Image PaintTerrain() {
  // Low contrast on purpose: the game samples its textures without mipmaps.
  const Rgb darkGrass{62, 86, 40}, lightGrass{100, 124, 58}, dirt{124, 106, 74};
  const Rgb rockLight{134, 114, 80}, rockDark{112, 95, 66};
  Image image(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double u = x / 32.0, v = y / 32.0;  // 8 lattice cells across
      double grass = TileFractal(u, v, 8, 4, 11);
      double patches = TileFractal(u / 2, v / 2, 4, 3, 23);
      Rgb c = Mix(darkGrass, lightGrass, SmoothStep(0.3, 0.7, grass));
      c = Mix(c, dirt, 0.85 * SmoothStep(0.56, 0.68, patches));
      // A rocky outcrop whose middle is bare layered stone: the walls show just that
      // square, with its layers level.
      // Pixels 64 .. 128 from the top left are bare rock: the ragged edge stays outside
      // the 46 pixels from the centre to that square's corners.
      double edge =
          std::hypot(x + 0.5 - 96, y + 0.5 - 96) + 24 * (TileFractal(u, v, 8, 3, 37) - 0.5);
      double layers = 0.5 + 0.5 * std::sin(y * 0.45 + 3 * TileNoise(u, v / 4, 8, 29));
      Rgb rock = Mix(rockDark, rockLight, 0.5 * layers + 0.5 * grass);
      c = Mix(c, rock, 1.0 - SmoothStep(58, 68, edge));
      image.Set(x, y, Grain(c, x, y, 5, 0.07));
    }
  }
  return image;
}

Image PaintCamouflage() {
  const Rgb green{52, 70, 38}, olive{106, 114, 66}, brown{108, 84, 54}, black{34, 36, 30};
  Image image(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double u = x / 64.0, v = y / 64.0;  // 4 cells across: large blotches
      double n = TileFractal(u, v, 4, 4, 31);
      double m = TileFractal(u + 7.3, v + 2.1, 4, 3, 47);
      Rgb c = n < 0.44 ? green : n < 0.6 ? olive : brown;
      if (m > 0.68) c = black;
      image.Set(x, y, Grain(c, x, y, 9, 0.06));
    }
  }
  // Flat patches for the hull's front (a light plate, the lamps, a white marking), on the
  // middle rows so that a face pinned to one reads the same either way up; two pixels
  // square, so that where the camouflage's faces tile over one it is a speck too small to see.
  image.FillRect(kPlatePatchX, 127, kPlatePatchX + 2, 129, {196, 184, 136});
  image.FillRect(kLampPatchX, 127, kLampPatchX + 2, 129, {255, 214, 64});
  image.FillRect(kMarkPatchX, 127, kMarkPatchX + 2, 129, {246, 246, 240});
  return image;
}

Image PaintGunMetal() {
  const Rgb steel{92, 98, 100};
  Image image(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Streaks along the barrel (t runs along it), and one darker ring per copy.
      double streak = TileNoise(x / 4.0, y / 32.0, 16, 61);
      Rgb c = Scale(steel, 0.85 + 0.3 * streak);
      if (y >= 60) c = Scale(c, 0.6);
      image.Set(x, y, Grain(c, x, y, 13, 0.05));
    }
  }
  return image;
}

Image PaintTracks() {
  Image image(256, 256);
  // Rows 192 .. 255 (t 0 .. 1/4): the tread, 8 links across, repeating along the track.
  const Rgb steel{52, 52, 48}, link{92, 90, 82};
  for (int y = 192; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      int phase = x % 32;
      bool bar = phase >= 4 && phase < 18;
      bool guide = y >= 218 && y < 230;  // gap for the guide horns
      Rgb c = bar && !guide ? link : steel;
      if (bar && (phase == 4 || phase == 17)) c = Scale(c, 0.7);
      image.Set(x, y, Grain(c, x, y, 17, 0.08));
    }
  }
  // Rows 0 .. 191 (t 1/4 .. 1): the running gear seen from the side, once along the
  // track: z -2900 .. 2900 across, height 1100 .. 0 down.
  auto px = [](double z) { return (z + 2900) / 5800 * 256; };
  auto py = [](double h) { return 192 - h / 1100 * 192; };
  const double run = 2350, radius = 550;
  const Rgb belt{46, 46, 42}, shadow{26, 28, 24}, rubber{36, 36, 34}, disc{96, 104, 70},
      hub{62, 66, 50};
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      double z = (x + 0.5) / 256 * 5800 - 2900, h = (192 - (y + 0.5)) / 192 * 1100;
      double cz = std::clamp(z, -run, run);
      double d = std::hypot(z - cz, h - radius) - radius;  // outside the belt when > 0
      Rgb c = d > -140 ? belt : shadow;
      if (d > -140 && static_cast<int>((z + 2900) / 125) % 2 == 0) c = Scale(belt, 1.25);
      image.Set(x, y, Grain(c, x, y, 19, 0.05));
    }
  }
  auto wheel = [&](double z, double h, double r, bool sprocket) {
    double rx = r / 5800 * 256, ry = r / 1100 * 192;
    image.FillEllipse(px(z), py(h), rx, ry, rubber);
    image.FillEllipse(px(z), py(h), rx * 0.82, ry * 0.82, disc);
    if (sprocket) {
      for (int k = 0; k < 8; ++k) {
        double a = k * 3.14159265358979 / 4;
        image.FillEllipse(px(z + 0.6 * r * std::sin(a)), py(h + 0.6 * r * std::cos(a)), rx * 0.12,
                          ry * 0.12, hub);
      }
    }
    image.FillEllipse(px(z), py(h), rx * 0.3, ry * 0.3, hub);
  };
  for (double z : {-1760.0, -880.0, 0.0, 880.0, 1760.0}) wheel(z, 430, 400, false);
  wheel(2350, 560, 470, true);
  wheel(-2350, 560, 450, false);
  for (double z : {-1200.0, 1200.0}) wheel(z, 960, 110, false);
  return image;
}

Image PaintClouds() {
  // Only the upper half (rows 0 .. 127) is shown, and of it about rows 20 .. 110, with row
  // 64 on the horizon. An evening sky: the game tints the sky quad yellow, which drops the
  // blue, so the picture is made of reds and yellows that survive the tint. The upper
  // sky stays bright and clear, behind the dark text of the frame rate and hit points.
  const Rgb high{255, 238, 196}, horizon{255, 176, 112}, haze{214, 150, 110};
  const Rgb cloudLight{255, 214, 170}, cloudDark{170, 104, 104};
  Image image(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (y >= 64) {
        Rgb c = Mix(horizon, haze, std::min(1.0, (y - 64) / 64.0));
        image.Set(x, y, Grain(c, x, y, 3, 0.02));
        continue;
      }
      double height = 1.0 - y / 64.0;  // 0 at the horizon, 1 at the top
      Rgb sky = Mix(horizon, high, SmoothStep(0.0, 0.7, height));
      // A band of clouds over the horizon, stretched sideways and flatter further down.
      double u = x / 20.0, v = y / (4.0 + 10.0 * height);
      double n = TileFractal(u, v, 16, 4, 71);
      double band = 1.0 - SmoothStep(0.25, 0.6, height);
      double cover =
          SmoothStep(0.45, 0.65, n) * band * (1.0 - SmoothStep(0.0, 0.06, -height + 0.03));
      double shade = TileFractal(u, v - 0.4, 16, 3, 71);
      Rgb cloud = Mix(cloudLight, cloudDark, SmoothStep(0.4, 0.7, shade));
      image.Set(x, y, Mix(sky, cloud, cover));
    }
  }
  return image;
}

Image PaintMenu() {
  // Two states, one above the other: rows 0 .. 127 (the picture's upper half) with the
  // first item lit, rows 128 .. 255 with the second. The game draws the quad with a
  // dim, yellow-tinted material, so the lit bar is as bright as a picture gets.
  const Rgb background{14, 14, 22}, frame{190, 190, 190}, bar{255, 244, 176};
  const Rgb litText{24, 20, 12}, plainText{236, 236, 236};
  struct Item {
    const char* korean;
    const char* english;
  };
  const Item items[2] = {{"게임 시작", "START"}, {"끝내기", "QUIT"}};
  Image image(256, 256, background);
  for (int state = 0; state < 2; ++state) {
    int top = state * 128;
    image.FillRect(0, top, 256, top + 3, frame);
    image.FillRect(0, top + 125, 256, top + 128, frame);
    image.FillRect(0, top, 3, top + 128, frame);
    image.FillRect(253, top, 256, top + 128, frame);
    for (int i = 0; i < 2; ++i) {
      int y0 = top + 6 + i * 60;
      bool lit = (i == state);
      if (lit) image.FillRect(8, y0, 248, y0 + 56, bar);
      Rgb ink = lit ? litText : plainText;
      int w = TextWidth(items[i].korean, 2);
      DrawText(image, (256 - w) / 2, y0 + 4, items[i].korean, 2, ink);
      int e = TextWidth(items[i].english, 2);
      DrawText(image, (256 - e) / 2, y0 + 38, items[i].english, 2, ink);
      if (lit) {
        // A pointer before the lit item.
        for (int k = 0; k < 12; ++k)
          image.FillRect(22 + k, y0 + 16 + k / 2, 23 + k, y0 + 40 - k / 2, ink);
      }
    }
  }
  return image;
}

namespace {
// A banner in the menu's manner: the dark panel and grey frame, one lit bar with the
// Korean words large and the English beneath, for the same dim yellow-tinted quad.
Image PaintBanner(const char* korean, const char* english, Rgb bar, Rgb ink) {
  const Rgb background{14, 14, 22}, frame{190, 190, 190};
  Image image(256, 128, background);
  image.FillRect(0, 0, 256, 3, frame);
  image.FillRect(0, 125, 256, 128, frame);
  image.FillRect(0, 0, 3, 128, frame);
  image.FillRect(253, 0, 256, 128, frame);
  image.FillRect(8, 8, 248, 120, bar);
  int w = TextWidth(korean, 3);
  DrawText(image, (256 - w) / 2, 16, korean, 3, ink);
  int e = TextWidth(english, 3);
  DrawText(image, (256 - e) / 2, 80, english, 3, ink);
  return image;
}
}  // namespace

Image PaintGameOverBanner() {
  return PaintBanner("게임 끝", "GAME OVER", {236, 120, 96}, {24, 12, 10});
}

Image PaintVictoryBanner() { return PaintBanner("승리", "VICTORY", {255, 244, 176}, {24, 20, 12}); }

// The words of the heads-up additions, white on black for the game to tint and add onto
// the scene: "명중 / HIT" and "격파 / DESTROYED" in the upper half's two cells; in the
// lower half the syllable "적" (16 x 16 at its top left), "ENEMIES" 32 rows lower and the
// ten digits on the bottom rows, each 10 x 14 on a 12-pixel pitch.
Image PaintHudWords() {
  const Rgb ink{255, 255, 255};
  Image image(256, 128, {0, 0, 0});
  const struct {
    int left;
    const char* korean;
    const char* english;
  } cells[] = {{0, "명중", "HIT"}, {128, "격파", "DESTROYED"}};
  for (const auto& c : cells) {
    DrawText(image, c.left + (128 - TextWidth(c.korean, 2)) / 2, 4, c.korean, 2, ink);
    DrawText(image, c.left + (128 - TextWidth(c.english, 2)) / 2, 44, c.english, 2, ink);
  }
  DrawText(image, 0, 64, "적", 1, ink);
  DrawText(image, 0, 96, "ENEMIES", 2, ink);
  for (int d = 0; d < 10; ++d)
    DrawText(image, 12 * d, 112, std::string(1, static_cast<char>('0' + d)), 2, ink);
  return image;
}

}  // namespace datagen
