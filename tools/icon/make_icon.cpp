// Draws the game's desktop icon from code: a tank on a round badge, written as
// an RGBA PNG of the given size. The same size always gives the same bytes.
//
//     tobrin_icon SIZE OUT.png
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
struct Rgba {
  float r, g, b, a;
};

// Squared per pixel: 4 gives 16 samples.
constexpr int kSamples = 4;  // per axis, for smooth edges
constexpr Rgba kClear = {0, 0, 0, 0};
constexpr Rgba kBadge = {0.20f, 0.36f, 0.55f, 1};
constexpr Rgba kGround = {0.42f, 0.52f, 0.26f, 1};
constexpr Rgba kTrack = {0.16f, 0.16f, 0.14f, 1};
constexpr Rgba kWheel = {0.46f, 0.46f, 0.40f, 1};
constexpr Rgba kHull = {0.50f, 0.56f, 0.30f, 1};
constexpr Rgba kTurret = {0.58f, 0.64f, 0.36f, 1};
constexpr Rgba kBarrel = {0.30f, 0.33f, 0.18f, 1};

bool InBox(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}
bool InDisc(float x, float y, float cx, float cy, float r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The picture in unit coordinates, y downwards: later shapes lie on top.
Rgba Shade(float x, float y) {
  // Returning here clips every later shape to the badge. The track's right end at (0.94, 0.72)
  // lies about 0.49 from the centre, so its tip is cut off.
  if (!InDisc(x, y, 0.5f, 0.5f, 0.48f)) return kClear;
  Rgba c = y > 0.68f ? kGround : kBadge;
  if (InBox(x, y, 0.47f, 0.36f, 0.90f, 0.42f)) c = kBarrel;
  // The y limit keeps the upper half of the disc, a dome that rests on the hull's top edge at 0.50
  // and covers the barrel's inner end.
  if (InDisc(x, y, 0.44f, 0.50f, 0.15f) && y <= 0.50f) c = kTurret;
  // The hull narrows towards the top: a trapezoid.
  const float inset = (0.66f - y) * 0.5f;
  // The inset is 0 at y = 0.66 and 0.08 at y = 0.50, so the hull spans 0.16 to 0.84 at the bottom
  // and 0.24 to 0.76 at the top.
  if (y >= 0.50f && y <= 0.66f && x >= 0.16f + inset && x <= 0.84f - inset) c = kHull;
  if (InBox(x, y, 0.12f, 0.64f, 0.88f, 0.80f) || InDisc(x, y, 0.14f, 0.72f, 0.08f) ||
      InDisc(x, y, 0.86f, 0.72f, 0.08f))
    c = kTrack;
  for (int i = 0; i < 5; ++i)
    if (InDisc(x, y, 0.20f + 0.15f * static_cast<float>(i), 0.72f, 0.05f)) c = kWheel;
  return c;
}

std::vector<uint8_t> Render(int size) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at 0.125, 0.375, 0.625 and 0.875 of a pixel; dividing by size maps them to
          // the unit picture, whatever the resolution.
          const Rgba c =
              Shade((px + (sx + 0.5f) / kSamples) / size, (py + (sy + 0.5f) / kSamples) / size);
          // Weighting by alpha keeps clear samples, which are black, from darkening the badge's
          // rim.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      // With 4 of 16 samples on the blue badge, a is 4 and r is 0.8: red is stored as 255 * 0.8 /
      // 4 = 51 and alpha as 64.
      const float n = kSamples * kSamples;
      // Colours are stored unpremultiplied, as PNG wants them.
      out[0] = static_cast<uint8_t>(a > 0 ? std::lround(255 * r / a) : 0);
      out[1] = static_cast<uint8_t>(a > 0 ? std::lround(255 * g / a) : 0);
      out[2] = static_cast<uint8_t>(a > 0 ? std::lround(255 * b / a) : 0);
      out[3] = static_cast<uint8_t>(std::lround(255 * a / n));
    }
  }
  return rgba;
}

// Bitwise CRC-32 as PNG uses it. The inversion at both ends lets an earlier result be passed as
// crc to continue over more bytes.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Most significant byte first, as PNG fields and the zlib checksum require.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& png, const char type[5], const std::vector<uint8_t>& data) {
  // The length counts the data alone, while the CRC covers type and data; hence the joined body.
  Put32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& raw) {
  // The two header bytes, read as one big-endian number, must be a multiple of 31: 0x7801 is 31 *
  // 991.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so empty input still gets its final block.
  do {
    // A stored block's length field has 16 bits, which caps it at 65535 bytes.
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    // The length and then its complement go low byte first, the opposite of Put32.
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32: reducing at every step keeps both sums below 65521, so they pack into 32 bits.
  uint32_t s1 = 1, s2 = 0;
  for (uint8_t byte : raw) {
    s1 = (s1 + byte) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  Put32(z, s2 << 16 | s1);
  return z;
}

std::vector<uint8_t> Png(int size, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(size));
  Put32(header, static_cast<uint32_t>(size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  Chunk(png, "IHDR", header);
  std::vector<uint8_t> raw;
  for (int y = 0; y < size; ++y) {
    // Each row starts with its filter byte, so size 16 gives 16 * 65 = 1040 raw bytes.
    raw.push_back(0);  // no filter
    const auto row = rgba.begin() + static_cast<long>(y) * size * 4;
    raw.insert(raw.end(), row, row + size * 4);
  }
  Chunk(png, "IDAT", Zlib(raw));
  Chunk(png, "IEND", {});
  return png;
}
}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count or non-numeric text yields 0, which the range check turns into the
  // usage message.
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: tobrin_icon SIZE OUT.png   (SIZE 16..1024)\n");
    return 2;
  }
  const std::vector<uint8_t> png = Png(size, Render(size));
  std::FILE* f = std::fopen(argv[2], "wb");
  // Closing is checked too, since buffered bytes may fail to reach the disk only then.
  if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "tobrin_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
