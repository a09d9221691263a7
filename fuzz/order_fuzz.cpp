// Order files: any bytes must give a strip array or nothing, never a fault.
#include "assets/mesh_files.h"
#include "fuzz_input.h"

TOBRIN_FUZZ_SETUP("order")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  int32_t count = 0;
  Strip* strips = ReadOrderFile(path, &count);
  if (strips) {
    // Callers fill strips 0 and 1 (or one per line for the wheels) from this count.
    for (int32_t i = 0; i < count; ++i) {
      if (strips[i].indexCount != 0 || strips[i].indices) __builtin_trap();
    }
  }
  delete[] strips;
  return 0;
}
