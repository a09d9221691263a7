// Vertex files: any bytes must give an array or nothing, never a fault.
#include "assets/mesh_files.h"
#include "fuzz_input.h"

TOBRIN_FUZZ_SETUP("vertex")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  int32_t count = 0;
  MeshVertex* vertices = ReadVertexFile(path, &count);
  if (vertices) {
    // Every vertex the count promises must be there: drawing hands them all to GL.
    float sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += vertices[i].x;
    (void)sum;
  }
  delete[] vertices;
  return 0;
}
