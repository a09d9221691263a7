// Mesh files (ground, hull, collision box): any bytes must give face groups or nothing;
// read as a ground, the faces' index must answer its queries as the walk over them does.
#include "assets/mesh_files.h"
#include "fuzz_input.h"
#include "world/ground.h"

TOBRIN_FUZZ_SETUP("mesh")

namespace {
// Reads every record the counts promise, as drawing and the collision tests do, then frees.
void VisitAndFree(FaceGroup* groups, int32_t groupCount) {
  float sum = 0;
  for (int32_t g = 0; g < groupCount; ++g) {
    FaceGroup& group = groups[g];
    for (int32_t f = 0; f < group.faceCount; ++f) {
      Face& face = group.faces[f];
      sum += face.normal[0] + face.radius;
      for (int32_t v = 0; v < group.verticesPerFace; ++v) sum += face.vertices[v].y;
      delete[] face.vertices;
    }
    delete[] group.faces;
  }
  (void)sum;
  delete[] groups;
}
// Points on and around the first faces' spheres, each the end of a shell's probe and of
// a tank's probe corner crossing the face's plane.
void CheckGroundIndex(FaceGroup* groups, int32_t groupCount) {
  if (groupCount < 1) return;
  GroundMesh mesh;
  mesh.groupCount = groupCount;
  mesh.groups = groups;
  Ground ground;
  ground.meshes = &mesh;
  ground.meshCount = 1;
  ground.BuildIndex();
  const FaceGroup& g = groups[0];
  const float spread[] = {0.0f, 1.0f, -1.0f, 0.5f};
  for (int32_t i = 0; i < g.faceCount && i < 32; ++i) {
    const Face& f = g.faces[i];
    const Vector3 n = {f.normal[0], f.normal[1], f.normal[2]};
    for (float u : spread) {
      for (float reach : {f.radius, f.radius + 10000.0f}) {
        const Vector3 p = {f.centre[0] + u * reach, f.centre[1], f.centre[2] - u * reach};
        const Vector3 front = {p.x + 10.0f * n.x, p.y + 10.0f * n.y, p.z + 10.0f * n.z};
        const Vector3 back = {p.x - 10.0f * n.x, p.y - 10.0f * n.y, p.z - 10.0f * n.z};
        const Vector3 against = {-n.x, -n.y, -n.z};
        if (ground.ShellHitsGround(against, back, front) !=
            ground.ShellHitsGroundWalk(against, back, front)) {
          __builtin_trap();
        }
        MeshVertex oldCorners[4], newCorners[4];
        for (int k = 0; k < 4; ++k) {
          const float dx = (k & 1) ? 2000.0f : -2000.0f, dz = (k & 2) ? 3000.0f : -3000.0f;
          oldCorners[k] = MeshVertex{0, 0, 0, 1, 0, front.x + dx, front.y, front.z + dz};
          newCorners[k] = MeshVertex{0, 0, 0, 1, 0, back.x + dx, back.y, back.z + dz};
        }
        Face oldProbe{}, newProbe{};
        oldProbe.vertices = oldCorners, newProbe.vertices = newCorners;
        oldProbe.vertexCount = newProbe.vertexCount = 4;
        if (ground.FindBlockingFace(against, newProbe, oldProbe) !=
            ground.FindBlockingFaceWalk(against, newProbe, oldProbe)) {
          __builtin_trap();
        }
      }
    }
  }
  ground.meshes = nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  int32_t count = 0;
  FaceGroup* groups = ReadMeshFile(path, &count);
  if (!groups) return 0;
  CheckGroundIndex(groups, count);
  VisitAndFree(groups, count);
  return 0;
}
