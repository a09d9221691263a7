// A strip model under construction: one shared vertex array and triangle strips into it.
// Separate pieces of one strip are joined with degenerate triangles, keeping each piece's
// winding (counter-clockwise seen from the side its normals point to).
#pragma once

#include <vector>

#include "datagen/geometry.h"

namespace datagen {

class StripModel {
 public:
  // Starts a new strip; later pieces go into it. Returns its number.
  int BeginStrip();

  // A flat convex polygon (corners in order around it), facing `outward`.
  void AddPolygon(const std::vector<Vec3>& corners, Vec3 outward, const UvMap& uv);
  // A band between two rings of equal length (closed when `closed`), with the normals
  // given per ring position (smooth shading) and texture coordinates per vertex.
  void AddBand(const std::vector<Vertex>& ringA, const std::vector<Vertex>& ringB, bool closed);
  // Flat-shaded sides between two closed polygons of equal corner count (a prism or a
  // frustum), each side its own quad, facing away from `axisPoint`'s vertical line.
  void AddFacetedSides(const std::vector<Vec3>& bottom, const std::vector<Vec3>& top,
                       Vec3 axisPoint, const UvMap& uv);
  // An axis-aligned box without its bottom face.
  void AddBox(Vec3 min, Vec3 max, const UvMap& uv, bool withBottom = false);

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<std::vector<int>>& strips() const { return strips_; }

 private:
  int Add(const Vertex& v);
  // Appends a piece that is a valid strip on its own, fixing its winding against the
  // normals of its first triangle.
  void AppendPiece(std::vector<int> piece);

  std::vector<Vertex> vertices_;
  std::vector<std::vector<int>> strips_;
};

}  // namespace datagen
