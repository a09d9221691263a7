#include "world/ground.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "assets/textures.h"
#include "common/file_faults.h"

namespace {
constexpr float kBaseSide = kBasePlaneSide;
// How far beyond its bounding sphere a face still looks at a tank's corner.
constexpr float kProbeReach = 10000.0f;

float Dot(const float n[3], Vector3 p) { return n[0] * p.x + n[1] * p.y + n[2] * p.z; }
Vector3 PositionOf(const MeshVertex& v) { return Vector3{v.x, v.y, v.z}; }

// The faces drawing and the queries use: the first group of the current mesh.
const FaceGroup* GroundFaces(const Ground& ground) {
  if (!ground.meshes || ground.currentMesh < 0 || ground.currentMesh >= ground.meshCount) {
    return nullptr;
  }
  const GroundMesh& mesh = ground.meshes[ground.currentMesh];
  return mesh.groups && mesh.groupCount > 0 ? &mesh.groups[0] : nullptr;
}

bool BlocksCorner(const Face& face, Vector3 oldCorner, Vector3 newCorner) {
  if (Ground::ApproxDistance(face.centre, oldCorner) > face.radius + kProbeReach) return false;
  if (!(Dot(face.normal, oldCorner) + face.planeOffset >= 0.0f &&
        Dot(face.normal, newCorner) + face.planeOffset < 0.0f)) {
    return false;
  }
  for (const EdgePlane& edge : face.edges) {
    if (!(Dot(edge.normal, newCorner) + edge.offset >= 0.0f)) return false;
  }
  return true;
}

bool BlocksProbe(const Face& face, Vector3 motion, const Face& newProbe, const Face& oldProbe) {
  if (!(Dot(face.normal, motion) <= 0.0f)) return false;
  for (int j = 0; j < 4; ++j) {
    if (BlocksCorner(face, PositionOf(oldProbe.vertices[j]), PositionOf(newProbe.vertices[j]))) {
      return true;
    }
  }
  return false;
}

// Only the bounding sphere limits a hit: a shell crossing the plane near an edge of the
// face still counts. One test for a Face and for the index's record of it, so the two
// answer alike to the bit.
template <class F>
bool ShellCrosses(const F& face, Vector3 direction, Vector3 newPos, Vector3 oldPos) {
  return Dot(face.normal, direction) < 0.0f &&
         Ground::ApproxDistance(face.centre, newPos) <= face.radius &&
         Dot(face.normal, oldPos) + face.planeOffset >= 0.0f &&
         Dot(face.normal, newPos) + face.planeOffset < 0.0f;
}

bool UsableProbe(const Face& probe) { return probe.vertexCount >= 4 && probe.vertices; }

bool Near(Vector3 p) { return NearQueryPoint(p.x, p.y, p.z); }
}  // namespace

void Ground::Load(const char* path) {
  meshCount = 1;
  meshes = new GroundMesh[1];
  meshes[0].groups = ReadMeshFile(path, &meshes[0].groupCount);
  if (!meshes[0].groups) {
    EndOnFileFault(path, "grd.txt", "화일 읽기 실패");
  }
  currentMesh = 0;
  BuildIndex();
}

void Ground::BuildIndex() { index.Build(GroundFaces(*this), kProbeReach); }

Ground::~Ground() { FreeMeshes(); }

void Ground::FreeMeshes() {
  for (int32_t i = 0; meshes && i < meshCount; ++i)
    FreeFaceGroups(meshes[i].groups, meshes[i].groupCount);
  delete[] meshes;
  index.Clear();
  meshes = nullptr;
  meshCount = 0;
  currentMesh = 0;
}

void Ground::Draw() {
  glPushMatrix();
  UseTexture(TextureTable::terrain);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 1.0f, 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(0.0f, 0.0f, kBaseSide);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(kBaseSide, 0.0f, kBaseSide);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(kBaseSide, 0.0f, 0.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glEnd();
  const FaceGroup* faces = GroundFaces(*this);
  DrawFaces(faces ? faces->faces : nullptr, faces ? faces->faceCount : 0);
  glPopMatrix();
}

float Ground::ApproxDistance(const float a[3], Vector3 b) {
  return ApproxDistance(Vector3{a[0], a[1], a[2]}, b);
}

// Distance without a square root; never less than the true one.
float Ground::ApproxDistance(Vector3 a, Vector3 b) {
  float dx = std::fabs(a.x - b.x);
  float dy = std::fabs(a.y - b.y);
  float dz = std::fabs(a.z - b.z);
  float h = dx + dz - std::min(dx, dz) / 2.0f;
  return h + dy - std::min(h, dy) / 2.0f;
}

bool Ground::ShellHitsGround(Vector3 direction, Vector3 newPos, Vector3 oldPos) const {
  const FaceGroup* faces = GroundFaces(*this);
  if (!index.Covers(faces) || !Near(newPos)) {
    return ShellHitsGroundWalk(direction, newPos, oldPos);
  }
  // Any qualifying face answers alike, so the lists need no merging.
  const FaceGrid<ShellFace>& grid = index.shells;
  for (const EntrySpan<ShellFace> span :
       {grid.Cell(grid.CellAt(newPos.x, newPos.z)), grid.Wide()}) {
    for (const ShellFace* f = span.begin; f != span.end; ++f) {
      if (ShellCrosses(*f, direction, newPos, oldPos)) return true;
    }
  }
  return false;
}

bool Ground::ShellHitsGroundWalk(Vector3 direction, Vector3 newPos, Vector3 oldPos) const {
  const FaceGroup* faces = GroundFaces(*this);
  for (int32_t i = 0; faces && i < faces->faceCount; ++i) {
    if (ShellCrosses(faces->faces[i], direction, newPos, oldPos)) return true;
  }
  return false;
}

const Face* Ground::FindBlockingFace(Vector3 motion, const Face& newProbe,
                                     const Face& oldProbe) const {
  // A probe needs its four corners.
  if (!UsableProbe(newProbe) || !UsableProbe(oldProbe)) return nullptr;
  const FaceGroup* faces = GroundFaces(*this);
  if (!index.Covers(faces)) return FindBlockingFaceWalk(motion, newProbe, oldProbe);
  const FaceGrid<uint32_t>& grid = index.tanks;
  // The sphere test looks at the old corners: the faces near them are the candidates.
  int32_t cells[4];
  int cellCount = 0;
  for (int j = 0; j < 4; ++j) {
    const Vector3 corner = PositionOf(oldProbe.vertices[j]);
    if (!Near(corner)) return FindBlockingFaceWalk(motion, newProbe, oldProbe);
    const int32_t cell = grid.CellAt(corner.x, corner.z);
    if (std::find(cells, cells + cellCount, cell) == cells + cellCount) cells[cellCount++] = cell;
  }
  // The first blocking face in file order: each list is ascending, so a list is left at
  // the first face that blocks or that comes after the best found so far.
  uint32_t best = static_cast<uint32_t>(faces->faceCount);
  auto scan = [&](EntrySpan<uint32_t> span) {
    for (const uint32_t* i = span.begin; i != span.end && *i < best; ++i) {
      if (BlocksProbe(faces->faces[*i], motion, newProbe, oldProbe)) {
        best = *i;
        return;
      }
    }
  };
  for (int k = 0; k < cellCount; ++k) scan(grid.Cell(cells[k]));
  scan(grid.Wide());
  return best < static_cast<uint32_t>(faces->faceCount) ? &faces->faces[best] : nullptr;
}

const Face* Ground::FindBlockingFaceWalk(Vector3 motion, const Face& newProbe,
                                         const Face& oldProbe) const {
  if (!UsableProbe(newProbe) || !UsableProbe(oldProbe)) return nullptr;
  const FaceGroup* faces = GroundFaces(*this);
  for (int32_t i = 0; faces && i < faces->faceCount; ++i) {
    if (BlocksProbe(faces->faces[i], motion, newProbe, oldProbe)) return &faces->faces[i];
  }
  return nullptr;
}
