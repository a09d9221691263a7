// Builds small BMP files byte by byte for the texture tests: a picture given as rows of
// colours, top row first, stored in any of the kinds the loader reads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace bmp_builder {

typedef std::vector<uint8_t> Bytes;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
typedef std::vector<std::vector<Rgb>> Picture;  // rows, top row first

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file: the two headers, the masks, the colour table, then the pixel bytes given.
struct Bmp {
  int32_t width = 2, height = 2;  // a negative height stores the top row first
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  uint32_t infoSize = 40;       // 40, or 108 / 124 for the later headers
  uint32_t coloursUsed = 0;     // biClrUsed
  std::vector<uint32_t> masks;  // red, green, blue: inside a later header, else after it
  Bytes palette;                // four bytes a colour: blue, green, red, unused
  Bytes pixels;

  Bytes File() const {
    Bytes info;
    Put32(info, infoSize);
    Put32(info, static_cast<uint32_t>(width));
    Put32(info, static_cast<uint32_t>(height));
    Put16(info, 1);
    Put16(info, bits);
    Put32(info, compression);
    Put32(info, sizeImage);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, coloursUsed);
    Put32(info, 0);
    for (uint32_t m : masks) Put32(info, m);
    if (info.size() < infoSize) info.resize(infoSize, 0);
    info.insert(info.end(), palette.begin(), palette.end());
    Bytes b = {'B', 'M'};
    const uint32_t offset = static_cast<uint32_t>(14 + info.size());
    Put32(b, static_cast<uint32_t>(offset + pixels.size()));
    Put32(b, 0);
    Put32(b, offset);
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }
};

inline Bytes PaletteOf(const std::vector<Rgb>& colours) {
  Bytes b;
  for (const Rgb& c : colours) b.insert(b.end(), {c.b, c.g, c.r, 0});
  return b;
}

// The picture's rows as stored (bottom row first unless `topDown`), each pixel packed
// into `bits` bits by `value`, leftmost pixel in the high bits of a byte, rows padded.
inline Bytes Rows(const Picture& picture, int bits, const std::function<uint32_t(Rgb)>& value,
                  bool topDown = false) {
  Bytes out;
  for (size_t n = 0; n < picture.size(); ++n) {
    const auto& row = picture[topDown ? n : picture.size() - 1 - n];
    Bytes stored(((row.size() * bits + 31) / 32) * 4, 0);
    for (size_t x = 0; x < row.size(); ++x) {
      const uint32_t v = value(row[x]);
      if (bits >= 8) {
        for (int i = 0; i < bits / 8; ++i)
          stored[x * bits / 8 + i] = static_cast<uint8_t>(v >> 8 * i);
      } else {
        const size_t bit = x * bits;
        stored[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      }
    }
    out.insert(out.end(), stored.begin(), stored.end());
  }
  return out;
}

// What the loader makes of a picture: RGB rows, bottom row first, padded to four bytes.
inline Bytes Image(const Picture& picture) {
  Bytes out;
  for (size_t n = picture.size(); n-- > 0;) {
    Bytes row;
    for (const Rgb& c : picture[n]) row.insert(row.end(), {c.r, c.g, c.b});
    row.resize((row.size() + 3) / 4 * 4, 0);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace bmp_builder
