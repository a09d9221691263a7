// A uniform grid over the ground's x-z plane that narrows the two collision questions to
// the faces near the point asked about. It only ever drops faces whose sphere test must
// fail there, so the answers stay those of a walk over every face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/mesh_files.h"

// The face indices of one list, ascending (file order).
struct FaceSpan {
  const uint32_t* begin = nullptr;
  const uint32_t* end = nullptr;
};

// How a query's sphere test reads: distance <= reach passes, or distance > reach fails.
enum class SphereTest { kWithin, kNotBeyond };

// Faces by the cells their reach touches: a face reaches `extraReach` beyond its radius
// (computed as the query computes it), around its centre.
class FaceGrid {
 public:
  void Build(const Face* faces, int32_t count, float extraReach, SphereTest test);
  void Clear();
  // Whether a query point is one the grid answers for: no coordinate beyond 1e37, where
  // a distance might overflow the float range. Others need the walk.
  static bool Near(float x, float y, float z);
  // The cell holding (x, z); points off the grid fall in its nearest edge cell.
  int32_t CellAt(float x, float z) const;
  FaceSpan Cell(int32_t cell) const;
  // Faces with no finite reach, candidates everywhere.
  FaceSpan Wide() const;
  size_t Bytes() const;

 private:
  int32_t Column(double x) const;
  int32_t Row(double z) const;

  double originX = 0.0, originZ = 0.0, inverseSide = 0.0;
  int32_t columns = 1, rows = 1;
  std::vector<uint32_t> cellStart;  // per cell, its first entry; one more at the end
  std::vector<uint32_t> entries;
  std::vector<uint32_t> wide;
};

// The grids of one face group: the shell's test reaches the radius, the tank's corner
// test the radius and `probeReach` more.
struct GroundIndex {
  void Build(const FaceGroup* group, float probeReach);
  void Clear();
  // Built for exactly this group as it is now.
  bool Covers(const FaceGroup* group) const;
  size_t Bytes() const;

  const FaceGroup* group = nullptr;
  const Face* faces = nullptr;
  int32_t faceCount = 0;
  FaceGrid shells;
  FaceGrid tanks;
};
