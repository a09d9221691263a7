// Points, vertices and the derived fields of a four-sided face (plane, edge planes,
// bounding sphere, headings), all computed from the face's vertices.
#pragma once

#include <string>
#include <vector>

namespace datagen {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Normalized(Vec3 v);

// One vertex as the files store it: texture coordinates, normal, position (floats, so
// that what we compute from is exactly what the game reads back).
struct Vertex {
  float s = 0, t = 0;
  float nx = 0, ny = 0, nz = 0;
  float x = 0, y = 0, z = 0;
};

Vertex MakeVertex(Vec3 position, Vec3 normal, double s, double t);
inline Vec3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }
inline Vec3 NormalOf(const Vertex& v) { return {v.nx, v.ny, v.nz}; }

// The fields of a mesh-file face that follow from its vertices.
struct FaceFields {
  float normal[3];
  float centre[3];
  float planeOffset;
  float radius;
  float edgeNormal[4][3];
  float edgeOffset[4];
  int slideHeadingPlus, spareHeading, slideHeadingMinus, wallHeading;
};

// A face of a mesh file: four vertices, counter-clockwise seen from the front.
struct MeshFace {
  std::string label;
  std::vector<Vertex> vertices;
};

FaceFields ComputeFaceFields(const std::vector<Vertex>& vertices);

// The heading (quarter degrees, -719 ... 720) that points along (dx, dz).
int HeadingOf(double dx, double dz);
int WrapHeading(int heading);

// The game's square-root-free distance that its face queries compare with radii.
double ApproxDistance(Vec3 a, Vec3 b);

// A planar quad from four corners in order, with a flat normal; the corners are reordered
// when needed so that the quad faces `outward`. Texture coordinates come from `uv`.
struct UvMap {
  // s = dot(p, sAxis) / scale, t = dot(p, tAxis) / scale (+ offsets)
  Vec3 sAxis, tAxis;
  double scale = 1;
  double sOffset = 0, tOffset = 0;
};
MeshFace MakeQuadFace(std::string label, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward,
                      const UvMap& uv);

}  // namespace datagen
