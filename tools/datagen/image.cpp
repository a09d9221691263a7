/*
 * Draws pictures in memory, encodes them as BMP bytes and supplies repeatable noise for painting.
 * Shapes are drawn through Set(), which clips, while Get() clamps to the border instead. The noise
 * is layered: integer hashing gives lattice values, TileNoise() blends four of them, and
 * TileFractal() sums octaves of that.
 */
#include "datagen/image.h"

#include <algorithm>
#include <cmath>

#include "datagen/bytes.h"

namespace datagen {
namespace {

// Limits before narrowing, so 300 becomes 255 and -3 becomes 0 instead of wrapping.
uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }


uint32_t HashBits(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
               static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// The slope is zero at 0 and 1, so neighbouring noise cells join without a crease.
double Smooth(double t) { return t * t * (3 - 2 * t); }

}  // namespace

Rgb Mix(Rgb a, Rgb b, double k) {
  return {Clamp8(a.r + (b.r - a.r) * k), Clamp8(a.g + (b.g - a.g) * k),
          Clamp8(a.b + (b.b - a.b) * k)};
}

Rgb Scale(Rgb c, double k) { return {Clamp8(c.r * k), Clamp8(c.g * k), Clamp8(c.b * k)}; }

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

Rgb Image::Get(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Image::Set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Image::FillRect(int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
}

void Image::FillEllipse(double cx, double cy, double rx, double ry, Rgb c) {
  // The box is a pixel wider on each side because the casts truncate. Pixel centres decide: with
  // cx 5 and rx 2, column 3 gives dx -0.75 and can be painted, column 2 gives -1.25 and cannot.
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) Set(x, y, c);
    }
  }
}

std::string Image::EncodeBmp() const {
  // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height_);
  std::string out;
  out += "BM";
  Put32(out, 54 + imageBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width_));
  // A positive height declares bottom-up rows, so the loop below must start at the last row.
  Put32(out, static_cast<uint32_t>(height_));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, imageBytes);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      Rgb c = Get(x, y);
      out += static_cast<char>(c.b);
      out += static_cast<char>(c.g);
      out += static_cast<char>(c.r);
    }
    out.append(rowBytes - static_cast<uint32_t>(width_) * 3, '\0');
  }
  return out;
}

// Keeps 24 bits, so the largest result is 16777215 / 16777216, just below 1.
double Hash01(int x, int y, uint32_t seed) { return (HashBits(x, y, seed) >> 8) / 16777216.0; }

double TileNoise(double x, double y, int period, uint32_t seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = Smooth(x - x0), fy = Smooth(y - y0);
  auto at = [&](int i, int j) {
    // The remainder keeps its sign in C++, hence the added period: with period 4, index -1 becomes
    // 3 and index 4 becomes 0.
    return Hash01(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

double TileFractal(double x, double y, int period, int octaves, uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * TileNoise(x, y, period, seed + 101u * o);
    total += weight;
    weight *= 0.5;
    // The period doubles with the coordinates, so each octave still repeats over the caller's
    // original span.
    x *= 2, y *= 2, period *= 2;
  }
  return sum / total;
}

}  // namespace datagen
