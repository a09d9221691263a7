/*
 * Builds triangle strips from polygons, bands, prism sides and boxes. Each shape adds its own
 * vertices, lists their indices in strip order and passes that list to AppendPiece, which corrects
 * the winding and joins it to the newest strip. BeginStrip must therefore come before the first
 * shape. Vertices are only ever appended, so indices already stored in strips remain valid.
 */
#include "datagen/strip_model.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

// Not normalised, as only its direction matters to the caller.
Vec3 TriangleNormal(const Vertex& a, const Vertex& b, const Vertex& c) {
  return Cross(PositionOf(b) - PositionOf(a), PositionOf(c) - PositionOf(a));
}

// Projects the point onto the two texture axes; with unit axes, uv.scale is the length that spans
// one unit of texture, so it must not be zero.
Vertex UvVertex(Vec3 p, Vec3 n, const UvMap& uv) {
  return MakeVertex(p, n, Dot(p, uv.sAxis) / uv.scale + uv.sOffset,
                    Dot(p, uv.tAxis) / uv.scale + uv.tOffset);
}

}  // namespace

int StripModel::BeginStrip() {
  strips_.emplace_back();
  return static_cast<int>(strips_.size()) - 1;
}

int StripModel::Add(const Vertex& v) {
  vertices_.push_back(v);
  return static_cast<int>(vertices_.size()) - 1;
}

void StripModel::AppendPiece(std::vector<int> piece) {
  if (piece.size() < 3) return;
  // Only the first triangle is tested, so the rest of the piece must alternate correctly from
  // there. Vertex normals have to be set beforehand, since they decide which side is the front.
  const Vertex& a = vertices_[piece[0]];
  const Vertex& b = vertices_[piece[1]];
  const Vertex& c = vertices_[piece[2]];
  Vec3 average = NormalOf(a) + NormalOf(b) + NormalOf(c);
  // A piece wound the wrong way round starts one place later: a leading repeat of its
  // first vertex flips the parity of every triangle after it.
  if (Dot(TriangleNormal(a, b, c), average) < 0) piece.insert(piece.begin(), piece[0]);
  std::vector<int>& strip = strips_.back();
  // Repeating the last old index and the first new one gives triangles of no area. A strip of 4
  // grows to 6 and the piece starts at place 6; one of 5 grows to 7 and needs the extra repeat to
  // reach 8.
  if (!strip.empty()) {
    strip.push_back(strip.back());
    strip.push_back(piece[0]);
    // The piece must start on an even place to keep its own orientation.
    if (strip.size() % 2 == 1) strip.push_back(piece[0]);
  }
  strip.insert(strip.end(), piece.begin(), piece.end());
}

void StripModel::AddPolygon(const std::vector<Vec3>& corners, Vec3 outward, const UvMap& uv) {
  Vec3 n = Normalized(outward);
  std::vector<int> ids;
  for (const Vec3& p : corners) ids.push_back(Add(UvVertex(p, n, uv)));
  // Zig-zag across a convex polygon: 0, 1, n-1, 2, n-2, ...
  std::vector<int> piece;
  // Needs at least one corner, or hi would wrap round. Four corners come out as 0, 1, 3, 2, giving
  // two triangles that share the diagonal 1-3.
  size_t lo = 0, hi = ids.size() - 1;
  piece.push_back(ids[lo++]);
  bool fromLow = true;
  while (lo <= hi) {
    piece.push_back(fromLow ? ids[lo++] : ids[hi--]);
    fromLow = !fromLow;
  }
  AppendPiece(piece);
}

void StripModel::AddBand(const std::vector<Vertex>& ringA, const std::vector<Vertex>& ringB,
                         bool closed) {
  std::vector<int> piece;
  for (size_t i = 0; i < ringA.size(); ++i) {
    piece.push_back(Add(ringA[i]));
    piece.push_back(Add(ringB[i]));
  }
  // Reuses the first two vertices, texture coordinates included, so the last quad runs back to the
  // coordinates the ring started with.
  if (closed) {
    piece.push_back(piece[0]);
    piece.push_back(piece[1]);
  }
  AppendPiece(piece);
}

void StripModel::AddFacetedSides(const std::vector<Vec3>& bottom, const std::vector<Vec3>& top,
                                 Vec3 axisPoint, const UvMap& uv) {
  size_t n = bottom.size();
  double along = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    Vec3 mid = (bottom[i] + bottom[j] + top[i] + top[j]) * 0.25;
    // Height is left out, so a sloping side is judged by its horizontal direction alone.
    Vec3 away{mid.x - axisPoint.x, 0, mid.z - axisPoint.z};
    Vec3 normal = Normalized(Cross(bottom[j] - bottom[i], top[i] - bottom[i]));
    if (Dot(normal, away) < 0) normal = normal * -1.0;
    // Each side is textured along its own width so the pattern wraps round the sides.
    Vec3 edge = bottom[j] - bottom[i];
    double width = std::sqrt(Dot(edge, edge));
    auto vertex = [&](Vec3 p, double s) {
      return MakeVertex(p, normal, s / uv.scale + uv.sOffset, p.y / uv.scale + uv.tOffset);
    };
    // Every side gets four vertices of its own, because neighbouring sides have different normals.
    // Top corners take the s of the bottom corners below them.
    std::vector<int> piece{Add(vertex(bottom[i], along)), Add(vertex(top[i], along)),
                           Add(vertex(bottom[j], along + width)),
                           Add(vertex(top[j], along + width))};
    AppendPiece(piece);
    along += width;
  }
}

void StripModel::AddBox(Vec3 lo, Vec3 hi, const UvMap& uv, bool withBottom) {
  auto P = [&](int ix, int iy, int iz) {
    return Vec3{ix ? hi.x : lo.x, iy ? hi.y : lo.y, iz ? hi.z : lo.z};
  };
  // Scale and offsets carry over from the caller; the axes are replaced for each pair of
  // directions.
  UvMap side = uv;
  // Each face mapped in its own plane.
  side.sAxis = {0, 0, 1}, side.tAxis = {0, 1, 0};
  AddPolygon({P(1, 0, 0), P(1, 0, 1), P(1, 1, 1), P(1, 1, 0)}, {1, 0, 0}, side);
  AddPolygon({P(0, 0, 0), P(0, 1, 0), P(0, 1, 1), P(0, 0, 1)}, {-1, 0, 0}, side);
  side.sAxis = {1, 0, 0};
  AddPolygon({P(0, 0, 1), P(0, 1, 1), P(1, 1, 1), P(1, 0, 1)}, {0, 0, 1}, side);
  AddPolygon({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}, {0, 0, -1}, side);
  side.tAxis = {0, 0, 1};
  AddPolygon({P(0, 1, 0), P(1, 1, 0), P(1, 1, 1), P(0, 1, 1)}, {0, 1, 0}, side);
  if (withBottom) AddPolygon({P(0, 0, 0), P(0, 0, 1), P(1, 0, 1), P(1, 0, 0)}, {0, -1, 0}, side);
}

}  // namespace datagen
