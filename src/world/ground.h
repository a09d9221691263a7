// The terrain: a textured base plane plus the faces of one mesh file, and
// the two collision questions of the world.
#pragma once

#include "assets/mesh_files.h"
#include "world/mover.h"

struct GroundMesh {
  int32_t groupCount = 0;
  FaceGroup* groups = nullptr;
};

class Ground : public Mover {
 public:
  Ground() = default;
  ~Ground();
  Ground(const Ground&) = delete;
  Ground& operator=(const Ground&) = delete;
  void Load(const char* path);
  // Releases what Load read.
  void FreeMeshes();
  void Draw();
  bool ShellHitsGround(Vector3 direction, Vector3 newPos, Vector3 oldPos) const;
  const Face* FindBlockingFace(Vector3 motion, const Face& newProbe, const Face& oldProbe) const;
  static float ApproxDistance(const float a[3], Vector3 b);
  static float ApproxDistance(Vector3 a, Vector3 b);

  GroundMesh* meshes = nullptr;
  int32_t meshCount = 0;
  int32_t currentMesh = 0;
};
