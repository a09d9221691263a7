#include "datagen/geometry.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {
constexpr double kUnitsPerRadian = 720.0 / 3.14159265358979323846;

// Positions are kept on a 1/64 grid so that the files do not depend on the last bit of a
// library's sine or cosine.
float Snap(double v) { return static_cast<float>(std::round(v * 64.0) / 64.0); }
float Clean(double v) { return v == 0.0 ? 0.0f : static_cast<float>(v); }

// Newell's normal: robust for any planar polygon, pointing to the side from which the
// vertices run counter-clockwise.
Vec3 PolygonNormal(const std::vector<Vec3>& p) {
  Vec3 n;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec3& a = p[i];
    const Vec3& b = p[(i + 1) % p.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return Normalized(n);
}
}  // namespace

Vec3 Normalized(Vec3 v) {
  double len = std::sqrt(Dot(v, v));
  return len > 0 ? v * (1.0 / len) : v;
}

Vertex MakeVertex(Vec3 position, Vec3 normal, double s, double t) {
  Vertex v;
  // Texture coordinates on a 1/4096 grid, for the same reason as positions.
  v.s = static_cast<float>(std::round(s * 4096.0) / 4096.0);
  v.t = static_cast<float>(std::round(t * 4096.0) / 4096.0);
  Vec3 n = Normalized(normal);
  v.nx = Clean(std::round(n.x * 1e6) / 1e6);
  v.ny = Clean(std::round(n.y * 1e6) / 1e6);
  v.nz = Clean(std::round(n.z * 1e6) / 1e6);
  v.x = Snap(position.x);
  v.y = Snap(position.y);
  v.z = Snap(position.z);
  return v;
}

int WrapHeading(int heading) {
  heading %= 1440;
  if (heading > 720) heading -= 1440;
  if (heading <= -720) heading += 1440;
  return heading;
}

int HeadingOf(double dx, double dz) {
  return WrapHeading(static_cast<int>(std::lround(std::atan2(dx, dz) * kUnitsPerRadian)));
}

double ApproxDistance(Vec3 a, Vec3 b) {
  double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y), dz = std::fabs(a.z - b.z);
  double h = dx + dz - std::min(dx, dz) / 2;
  return h + dy - std::min(h, dy) / 2;
}

FaceFields ComputeFaceFields(const std::vector<Vertex>& vertices) {
  std::vector<Vec3> p;
  for (const Vertex& v : vertices) p.push_back(PositionOf(v));
  FaceFields f{};
  Vec3 n = PolygonNormal(p);
  // Round the normal first: the plane and edge offsets are then exact for the normal
  // the game reads.
  Vec3 nf{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
  Vec3 centre;
  for (const Vec3& q : p) centre = centre + q;
  centre = centre * (1.0 / p.size());
  Vec3 cf{static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.z)};
  f.normal[0] = Clean(nf.x), f.normal[1] = Clean(nf.y), f.normal[2] = Clean(nf.z);
  f.centre[0] = Clean(cf.x), f.centre[1] = Clean(cf.y), f.centre[2] = Clean(cf.z);
  double offset = 0;
  for (const Vec3& q : p) offset -= Dot(nf, q);
  f.planeOffset = Clean(offset / p.size());

  // The bounding radius must hold under the game's approximate distance, which never
  // comes out below the true one; whole units, with one to spare for the game's float
  // arithmetic. The shell test gates a face by this sphere at a probe's far end, which can
  // lie a whole probe (200 units, up to about 1.5 times that by the approximate distance)
  // past the plane, so the sphere reaches that much beyond the vertices.
  constexpr double kShellProbeReach = 300.0;
  double radius = 0;
  for (const Vec3& q : p) radius = std::max(radius, ApproxDistance(cf, q));
  f.radius = static_cast<float>(std::ceil(radius + kShellProbeReach) + 1);

  for (int e = 0; e < 4; ++e) {
    const Vec3& a = p[e % p.size()];
    const Vec3& b = p[(e + 1) % p.size()];
    // Inward: to the left of the edge, seen from the front of a counter-clockwise face.
    Vec3 en = Normalized(Cross(nf, b - a));
    Vec3 ef{static_cast<float>(en.x), static_cast<float>(en.y), static_cast<float>(en.z)};
    f.edgeNormal[e][0] = Clean(ef.x), f.edgeNormal[e][1] = Clean(ef.y);
    f.edgeNormal[e][2] = Clean(ef.z);
    f.edgeOffset[e] = Clean(-(Dot(ef, a) + Dot(ef, b)) / 2);
  }

  // A face whose normal has a horizontal part is a wall: driving into it is driving
  // along minus that part; sliding is a quarter turn either way, "plus" on the side of
  // increasing heading.
  double horizontal = std::sqrt(nf.x * nf.x + nf.z * nf.z);
  if (horizontal > 1e-6) {
    f.wallHeading = HeadingOf(-nf.x, -nf.z);
    f.slideHeadingPlus = WrapHeading(f.wallHeading + 360);
    f.slideHeadingMinus = WrapHeading(f.wallHeading - 360);
    f.spareHeading = WrapHeading(f.wallHeading + 720);  // backing away
  }
  return f;
}

MeshFace MakeQuadFace(std::string label, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward,
                      const UvMap& uv) {
  std::vector<Vec3> corners{a, b, c, d};
  if (Dot(PolygonNormal(corners), outward) < 0) std::reverse(corners.begin(), corners.end());
  Vec3 n = PolygonNormal(corners);
  MeshFace face;
  face.label = std::move(label);
  for (const Vec3& q : corners) {
    double s = Dot(q, uv.sAxis) / uv.scale + uv.sOffset;
    double t = Dot(q, uv.tAxis) / uv.scale + uv.tOffset;
    face.vertices.push_back(MakeVertex(q, n, s, t));
  }
  return face;
}

}  // namespace datagen
