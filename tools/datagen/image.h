// RGB pictures drawn in code, written as 24-bit uncompressed BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

Rgb Mix(Rgb a, Rgb b, double k);  // k = 0 gives a, 1 gives b
Rgb Scale(Rgb c, double k);

class Image {
 public:
  Image(int width, int height, Rgb fill = {});
  int width() const { return width_; }
  int height() const { return height_; }
  // Row 0 is the top of the picture.
  Rgb Get(int x, int y) const;
  void Set(int x, int y, Rgb c);                         // ignores points outside
  void FillRect(int x0, int y0, int x1, int y1, Rgb c);  // x1, y1 exclusive
  void FillEllipse(double cx, double cy, double rx, double ry, Rgb c);

  // The file: 54-byte headers, then the rows bottom first, blue-green-red, padded to 4.
  std::string EncodeBmp() const;

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
};

// Smooth value noise in [0, 1] that repeats every `period` lattice cells, so pictures made
// from it tile seamlessly. Integer hashing only: the same everywhere.
double TileNoise(double x, double y, int period, uint32_t seed);
// Several octaves of TileNoise, each twice as fine; result in [0, 1].
double TileFractal(double x, double y, int period, int octaves, uint32_t seed);
// A deterministic number in [0, 1) for a lattice point.
double Hash01(int x, int y, uint32_t seed);

}  // namespace datagen
