#include <algorithm>
#include <cmath>

#include "world/ground.h"
#include "world/tank.h"
#include "world/tuning.h"

namespace {
using namespace tuning::tank;

// Column-major 4x4 products, as the renderer composes them.
struct Matrix {
  double m[16];
};

Matrix Identity() {
  Matrix r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
  return r;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
      r.m[col * 4 + row] = sum;
    }
  }
  return r;
}

Matrix Translation(double x, double y, double z) {
  Matrix r = Identity();
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

// Whole degrees, like the angles handed to glRotatef.
Matrix RotationY(int degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  Matrix r = Identity();
  r.m[0] = std::cos(a);
  r.m[8] = std::sin(a);
  r.m[2] = -std::sin(a);
  r.m[10] = std::cos(a);
  return r;
}

// The corner positions of a placement, into the face that keeps the last free one.
void KeepCorners(Face& to, const MeshVertex* from) {
  for (int k = 0; k < kBoxCorners; ++k) {
    to.vertices[k].x = from[k].x;
    to.vertices[k].y = from[k].y;
    to.vertices[k].z = from[k].z;
  }
}

float Side(const float normal[3], float offset, const MeshVertex& v) {
  return normal[0] * v.x + normal[1] * v.y + normal[2] * v.z + offset;
}

// How far a corner moving from `from` to `to` went in behind the face, inside its outline.
float Entry(const Face& face, const MeshVertex& from, const MeshVertex& to) {
  const float behind = -Side(face.normal, face.planeOffset, to);
  if (!(Side(face.normal, face.planeOffset, from) >= 0.0f && behind > 0.0f)) return 0.0f;
  for (const EdgePlane& edge : face.edges) {
    if (!(Side(edge.normal, edge.offset, to) >= 0.0f)) return 0.0f;
  }
  return behind;
}

Matrix RotationX(int degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  Matrix r = Identity();
  r.m[5] = std::cos(a);
  r.m[9] = -std::sin(a);
  r.m[6] = std::sin(a);
  r.m[10] = std::cos(a);
  return r;
}
// A copy of the box's face over corners of its own, to be placed without touching the model.
struct ScratchBox {
  explicit ScratchBox(const Face& box) : face(box) {
    for (int k = 0; k < kBoxCorners; ++k) corners[k] = box.vertices[k];
    face.vertices = corners;
    face.vertexCount = kBoxCorners;
  }
  ScratchBox(const ScratchBox&) = delete;
  ScratchBox& operator=(const ScratchBox&) = delete;
  MeshVertex corners[kBoxCorners];
  Face face;
};

}  // namespace

const Face* Tank::BoxFace() const {
  if (!boxGroups || boxGroupCount < 1) return nullptr;
  const FaceGroup& group = boxGroups[0];
  if (!group.faces || group.faceCount < 1) return nullptr;
  const Face& face = group.faces[0];
  if (!face.vertices || face.vertexCount < kBoxCorners) return nullptr;
  return &face;
}

void Tank::TransformFace(Face& out, const Face& in, const float m[16]) {
  if (!in.vertices || !out.vertices) return;
  for (int k = 0; k < kBoxCorners; ++k) {
    const float x = in.vertices[k].x, y = in.vertices[k].y, z = in.vertices[k].z;
    out.vertices[k].x = m[0] * x + m[4] * y + m[8] * z + m[12];
    out.vertices[k].y = m[1] * x + m[5] * y + m[9] * z + m[13];
    out.vertices[k].z = m[2] * x + m[6] * y + m[10] * z + m[14];
  }
}

void Tank::PlaceBoxFace(Face& out, Vector3 candidate) const {
  if (!out.vertices) {
    out.vertices = new MeshVertex[kBoxCorners]();
    out.vertexCount = kBoxCorners;
  }
  const Face* box = BoxFace();
  if (!box) return;
  // Composed from the identity rather than read back from the renderer, so the
  // corners are world coordinates whatever view sits on the model-view stack.
  Matrix t = Translation(candidate.x, candidate.y, candidate.z);
  t = Multiply(t, RotationY(baseYaw >> degreeShift));
  t = Multiply(t, RotationX(pitch >> degreeShift));
  t = Multiply(t, RotationY((heading - baseYaw) >> degreeShift));
  t = Multiply(t, Translation(0.0, kBoxRise, 0.0));
  float m[16];
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(t.m[i]);
  TransformFace(out, *box, m);
}

bool Tank::WallTest(Vector3 candidate) {
  const Face* box = BoxFace();
  // Without a usable box there is nothing to probe with: walls never stop this tank.
  if (!box || !ground) return false;
  if (!lastFreeFace.vertices) PlaceBoxFace(lastFreeFace, position);

  ScratchBox scratch(*box);
  Face& face = scratch.face;
  MeshVertex* corners = scratch.corners;
  PlaceBoxFace(face, candidate);

  const Face* wall = ground->FindBlockingFace(travelDir, face, lastFreeFace);
  DrawFaces(&face, 1);
  if (!wall) {
    KeepCorners(lastFreeFace, corners);
    return false;
  }

  // Turn to run along the wall unless meeting it nearly head-on.
  int a = heading;
  if (a < 0) a += unitsPerTurn;
  if (a > halfTurn) a -= unitsPerTurn;
  a -= wall->wallHeading % unitsPerTurn;
  if (a > halfTurn) {
    a -= unitsPerTurn;
  } else if (a < -halfTurn) {
    a += unitsPerTurn;
  }
  // Reduced, so that a wall from a bad file cannot turn the heading off the tables.
  if (a > kHeadOnLimit) {
    TurnHull(wall->slideHeadingPlus % unitsPerTurn);
  } else if (a < -kHeadOnLimit) {
    TurnHull(wall->slideHeadingMinus % unitsPerTurn);
  }
  return true;
}

// A turn swings each corner its own way, so every face is looked at, not only those that
// face the travel. The turned placement becomes the last free one: the move's test, which
// looks only at faces against the travel, then sees a straight step.
bool Tank::TurnHull(int newHeading) {
  const Face* box = BoxFace();
  if (!box || !ground || newHeading == heading) {
    heading = newHeading;
    return true;
  }
  if (!lastFreeFace.vertices) PlaceBoxFace(lastFreeFace, position);

  ScratchBox scratch(*box);
  Face& face = scratch.face;
  MeshVertex* corners = scratch.corners;
  const int kept = heading;
  heading = newHeading;
  Vector3 at = position;
  for (int push = 0; push <= kTurnPushes; ++push) {
    PlaceBoxFace(face, at);
    const Face* wall = ground->FindBlockingFace(Vector3{0.0f, 0.0f, 0.0f}, face, lastFreeFace);
    if (!wall) {
      position = at;
      KeepCorners(lastFreeFace, corners);
      return true;
    }
    // Slid straight off the wall by as far as the deepest corner would reach behind it.
    const float across = Hypot(wall->normal[0], wall->normal[2]);
    float depth = 0.0f;
    for (int k = 0; k < kBoxCorners; ++k)
      depth = std::max(depth, Entry(*wall, lastFreeFace.vertices[k], corners[k]));
    if (across < kLeastAcross || depth > kMostPush) break;
    const float slide = (depth + kPushClearance) / (across * across);
    at.x += slide * wall->normal[0];
    at.z += slide * wall->normal[2];
  }
  heading = kept;
  return false;
}

bool Tank::IsObstructed() {
  for (WorldObject* o = objects; o; o = o->next) {
    // The player's tank obstructs nobody, and wrecks are no obstacles.
    if (o == this || o->kind == 0 || o->state == 1) continue;
    Vector3 q;
    o->GetPosition(q);
    // Ahead means in the half-plane in front along the direction of travel;
    // with no travel nothing is ahead.
    const float ahead = (q.x - position.x) * travelDir.x + (q.z - position.z) * travelDir.z;
    if (ahead <= 0.0f) continue;
    if (Distance3D(position, q) < kObstacleDistance) return true;
  }
  return false;
}
