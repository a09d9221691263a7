// A uniform grid over the ground's x-z plane that narrows the two collision questions to
// the faces near the point asked about. It only ever drops faces whose sphere test must
// fail there, so the answers stay those of a walk over every face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/mesh_files.h"

// What the shell's test reads of a face, kept in each cell beside the cell's other faces
// so that a probe reads one short run of memory.
struct ShellFace {
  float normal[3];
  float planeOffset;
  float centre[3];
  float radius;
};

// How a query's sphere test reads: distance <= reach passes, or distance > reach fails.
enum class SphereTest { kWithin, kNotBeyond };

// Whether a query point is one the grids answer for: no coordinate beyond 1e37, where a
// distance might overflow the float range. Others need the walk.
bool NearQueryPoint(float x, float y, float z);

template <class Entry>
struct EntrySpan {
  const Entry* begin = nullptr;
  const Entry* end = nullptr;
};

// Faces by the cells their reach touches, each list in file order: a face reaches
// `extraReach` beyond its radius (computed as the query computes it), around its centre.
// Entry is a face's index, or the record of it that a query reads.
template <class Entry>
class FaceGrid {
 public:
  void Build(const Face* faces, int32_t count, float extraReach, SphereTest test);
  void Clear() { *this = FaceGrid(); }
  // The cell holding (x, z); points off the grid fall in its nearest edge cell.
  int32_t CellAt(float x, float z) const { return Row(z) * columns + Column(x); }
  EntrySpan<Entry> Cell(int32_t cell) const {
    if (cellStart.empty()) return {};
    const Entry* e = entries.data();
    return {e + cellStart[static_cast<size_t>(cell)], e + cellStart[static_cast<size_t>(cell) + 1]};
  }
  // Faces with no finite reach, candidates everywhere.
  EntrySpan<Entry> Wide() const { return {wide.data(), wide.data() + wide.size()}; }
  size_t Bytes() const;

 private:
  int32_t Column(double x) const { return Step((x - originX) * inverseSide, columns); }
  int32_t Row(double z) const { return Step((z - originZ) * inverseSide, rows); }
  // Monotonic in t, so a point inside a face's reach box falls in a cell the face is in.
  static int32_t Step(double t, int32_t count) {
    if (!(t > 0.0)) return 0;
    if (t >= static_cast<double>(count)) return count - 1;
    return static_cast<int32_t>(t);
  }

  double originX = 0.0, originZ = 0.0, inverseSide = 0.0;
  int32_t columns = 1, rows = 1;
  std::vector<uint32_t> cellStart;  // per cell, its first entry; one more at the end
  std::vector<Entry> entries;
  std::vector<Entry> wide;
};

// The grids of one face group: the shell's test reaches the radius, the tank's corner
// test the radius and `probeReach` more and must name the face it finds.
struct GroundIndex {
  void Build(const FaceGroup* group, float probeReach);
  void Clear();
  // Built for exactly this group as it is now.
  bool Covers(const FaceGroup* group) const;
  size_t Bytes() const;

  const FaceGroup* group = nullptr;
  const Face* faces = nullptr;
  int32_t faceCount = 0;
  FaceGrid<ShellFace> shells;
  FaceGrid<uint32_t> tanks;
};
