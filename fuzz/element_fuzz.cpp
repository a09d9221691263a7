// Element files: any bytes must give an index array or nothing, never a fault.
#include "assets/mesh_files.h"
#include "fuzz_input.h"

TOBRIN_FUZZ_SETUP("element")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  int32_t count = 0;
  int32_t* indices = ReadElementFile(path, &count);
  if (indices) {
    // The strip draws exactly this many indices.
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += indices[i];
    (void)sum;
  }
  delete[] indices;
  return 0;
}
