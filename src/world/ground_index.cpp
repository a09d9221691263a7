#include "world/ground_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// What a grid may hold, whatever the faces' coordinates: about one cell a face, and at
// most so many entries a face (the grid coarsens until they fit): fewer of the shell's
// records, which are eight times the size of an index.
constexpr int64_t kCellsPerFace = 2;
int64_t EntriesPerFace(const ShellFace*) { return 8; }
int64_t EntriesPerFace(const uint32_t*) { return 24; }
// A reach box is this much wider than the reach, so that the rounding of the query's
// float distance can never put a qualifying point outside it.
constexpr double kRelativeSlack = 1e-5;
constexpr double kSlackUnits = 1e-3;
constexpr float kNearLimit = 1e37f;
// Room, in cells, for the rounding of which cell a point falls in.
constexpr double kCellRoom = 1e-5;

void MakeEntry(const Face& face, uint32_t, ShellFace* out) {
  for (int k = 0; k < 3; ++k) out->normal[k] = face.normal[k], out->centre[k] = face.centre[k];
  out->planeOffset = face.planeOffset;
  out->radius = face.radius;
}
void MakeEntry(const Face&, uint32_t index, uint32_t* out) { *out = index; }

// A face's reach: `half` around (cx, cz), within the box.
struct Box {
  double x0, x1, z0, z1;
  double cx, cz, half;
};

enum class Reach { kNowhere, kBox, kEverywhere };

bool Far(float v) { return !(std::fabs(v) <= kNearLimit); }

// Where a face's sphere test can pass. The shell's passes when ApproxDistance(centre, p) <=
// reach, the tank's fails only when it is > reach, so that a distance or reach that is not
// a number passes the one and fails the other. Between near points that distance is a
// number, never less than |dx| or |dz|.
Reach FaceReach(const Face& face, float extraReach, SphereTest test, Box* box) {
  const float reach = face.radius + extraReach;
  const float* c = face.centre;
  if (std::isnan(c[0]) || std::isnan(c[1]) || std::isnan(c[2]) || std::isnan(reach)) {
    return test == SphereTest::kWithin ? Reach::kNowhere : Reach::kEverywhere;
  }
  if (Far(c[0]) || Far(c[1]) || Far(c[2])) return Reach::kEverywhere;
  if (reach < 0.0f) return Reach::kNowhere;
  if (std::isinf(reach)) return Reach::kEverywhere;
  const double half = static_cast<double>(reach) * (1.0 + kRelativeSlack) + kSlackUnits;
  *box = {c[0] - half, c[0] + half, c[2] - half, c[2] + half, c[0], c[2], half};
  return Reach::kBox;
}

// Cells along a side of the given length; more than `limit` reads as limit + 1.
int64_t CellsAlong(double length, double side, int64_t limit) {
  const double n = std::ceil(length / side);
  if (!(n < static_cast<double>(limit))) return limit + 1;
  return std::max<int64_t>(1, static_cast<int64_t>(n));
}
}  // namespace

bool NearQueryPoint(float x, float y, float z) { return !Far(x) && !Far(y) && !Far(z); }

template <class Entry>
size_t FaceGrid<Entry>::Bytes() const {
  return sizeof(*this) + cellStart.capacity() * sizeof(uint32_t) +
         (entries.capacity() + wide.capacity()) * sizeof(Entry);
}

template <class Entry>
void FaceGrid<Entry>::Build(const Face* faces, int32_t count, float extraReach, SphereTest test) {
  Clear();
  if (!faces || count <= 0) return;
  std::vector<Box> boxes;
  std::vector<uint32_t> boxed;
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, z0 = x0, z1 = -x0;
  for (int32_t i = 0; i < count; ++i) {
    Box b;
    const Reach reach = FaceReach(faces[i], extraReach, test, &b);
    if (reach == Reach::kEverywhere) {
      wide.emplace_back();
      MakeEntry(faces[i], static_cast<uint32_t>(i), &wide.back());
    }
    if (reach != Reach::kBox) continue;
    boxes.push_back(b);
    boxed.push_back(static_cast<uint32_t>(i));
    x0 = std::min(x0, b.x0), x1 = std::max(x1, b.x1);
    z0 = std::min(z0, b.z0), z1 = std::max(z1, b.z1);
  }
  wide.shrink_to_fit();
  if (boxes.empty()) return;

  // About a face a cell; coarser wherever that would take too many cells or entries.
  const int64_t n = static_cast<int64_t>(boxes.size());
  const double width = x1 - x0, depth = z1 - z0;  // > 0: every box has some width
  double side = std::sqrt(width * depth / static_cast<double>(n));
  if (!(side > 0.0)) side = std::max(width, depth);
  originX = x0, originZ = z0;
  // The cells of a face's box that its reach touches. Between near points the query's
  // distance is never less than max(|dx|, |dz|) + min(|dx|, |dz|) / 2, so the reach is an
  // octagon inside the box. Measured in cells, as a point's cell is found.
  auto eachCell = [&](const Box& b, auto&& visit) {
    const double tx = (b.cx - originX) * inverseSide, tz = (b.cz - originZ) * inverseSide;
    const double reach = b.half * inverseSide;
    for (int32_t row = Row(b.z0); row <= Row(b.z1); ++row) {
      const double dz = std::max(0.0, std::max(row - tz, tz - (row + 1)) - kCellRoom);
      for (int32_t col = Column(b.x0); col <= Column(b.x1); ++col) {
        const double dx = std::max(0.0, std::max(col - tx, tx - (col + 1)) - kCellRoom);
        if (std::max(dx, dz) + std::min(dx, dz) / 2.0 > reach) continue;
        visit(static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col));
      }
    }
  };
  for (;;) {
    const int64_t c = CellsAlong(width, side, kCellsPerFace * n);
    const int64_t r = CellsAlong(depth, side, kCellsPerFace * n);
    if (c * r > kCellsPerFace * n) {
      side *= 1.5;
      continue;
    }
    columns = static_cast<int32_t>(c), rows = static_cast<int32_t>(r);
    inverseSide = 1.0 / side;
    // Counted by the boxes, which bounds the octagons' cells and the work of visiting them.
    int64_t inBoxes = 0;
    for (const Box& b : boxes) {
      inBoxes +=
          static_cast<int64_t>(Column(b.x1) - Column(b.x0) + 1) * (Row(b.z1) - Row(b.z0) + 1);
    }
    const int64_t budget = std::min<int64_t>(EntriesPerFace(entries.data()) * n, UINT32_MAX);
    if (inBoxes <= budget || (columns == 1 && rows == 1)) break;
    side *= 2.0;
  }

  // Faces in file order, so every cell's list is ascending.
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  cellStart.assign(cells + 1, 0);
  for (const Box& b : boxes) eachCell(b, [&](size_t cell) { ++cellStart[cell + 1]; });
  for (size_t cell = 0; cell < cells; ++cell) cellStart[cell + 1] += cellStart[cell];
  entries.resize(cellStart[cells]);
  std::vector<uint32_t> next(cellStart.begin(), cellStart.end() - 1);
  for (size_t k = 0; k < boxes.size(); ++k) {
    const Face& face = faces[boxed[k]];
    eachCell(boxes[k], [&](size_t cell) { MakeEntry(face, boxed[k], &entries[next[cell]++]); });
  }
}

template class FaceGrid<ShellFace>;
template class FaceGrid<uint32_t>;

void GroundIndex::Build(const FaceGroup* faceGroup, float probeReach) {
  Clear();
  if (!faceGroup || !faceGroup->faces || faceGroup->faceCount <= 0) return;
  group = faceGroup;
  faces = faceGroup->faces;
  faceCount = faceGroup->faceCount;
  shells.Build(faces, faceCount, 0.0f, SphereTest::kWithin);
  tanks.Build(faces, faceCount, probeReach, SphereTest::kNotBeyond);
}

void GroundIndex::Clear() {
  group = nullptr;
  faces = nullptr;
  faceCount = 0;
  shells.Clear();
  tanks.Clear();
}

bool GroundIndex::Covers(const FaceGroup* faceGroup) const {
  return faceGroup && faceGroup == group && faceGroup->faces == faces &&
         faceGroup->faceCount == faceCount;
}

size_t GroundIndex::Bytes() const { return shells.Bytes() + tanks.Bytes(); }
