// Mesh files (ground, hull, collision box): any bytes must give face groups or nothing.
#include "assets/mesh_files.h"
#include "fuzz_input.h"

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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  int32_t count = 0;
  FaceGroup* groups = ReadMeshFile(path, &count);
  if (groups) VisitAndFree(groups, count);
  return 0;
}
