// The terrain: a textured base plane plus the faces of one mesh file, and
// the two collision questions of the world.
#pragma once

#include "assets/mesh_files.h"
#include "world/ground_index.h"
#include "world/mover.h"

struct GroundMesh {
  int32_t groupCount = 0;
  FaceGroup* groups = nullptr;
};

// The side of the flat base plane, which lies over x and z from 0 to this.
constexpr float kBasePlaneSide = 500000.0f;

class Ground : public Mover {
 public:
  Ground() = default;
  ~Ground();
  Ground(const Ground&) = delete;
  Ground& operator=(const Ground&) = delete;
  void Load(const char* path);
  // Releases what Load read.
  void FreeMeshes();
  // Indexes the faces the queries use; Load does it. Until then, or once the meshes are
  // changed, the queries walk every face.
  void BuildIndex();
  void Draw();
  bool ShellHitsGround(Vector3 direction, Vector3 newPos, Vector3 oldPos) const;
  const Face* FindBlockingFace(Vector3 motion, const Face& newProbe, const Face& oldProbe) const;
  // The same questions answered by a walk over every face in file order: what the index
  // must always agree with.
  bool ShellHitsGroundWalk(Vector3 direction, Vector3 newPos, Vector3 oldPos) const;
  const Face* FindBlockingFaceWalk(Vector3 motion, const Face& newProbe,
                                   const Face& oldProbe) const;
  static float ApproxDistance(const float a[3], Vector3 b);
  static float ApproxDistance(Vector3 a, Vector3 b);

  GroundMesh* meshes = nullptr;
  int32_t meshCount = 0;
  int32_t currentMesh = 0;
  GroundIndex index;
};
