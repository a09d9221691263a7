// Object list files: any bytes must give a list (or nothing) that can be walked to its end.
#include "assets/object_list.h"
#include "fuzz_input.h"
#include "world/turret.h"

TOBRIN_FUZZ_SETUP("object_list")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  WorldObject* head = ReadObjectList(path);
  // A list that loops back on itself would hang every frame's walk.
  int walked = 0;
  while (head) {
    WorldObject* next = head->next;
    if (head->kind < 0 || head->kind > 2) __builtin_trap();
    delete head;
    head = next;
    if (++walked > (1 << 24)) __builtin_trap();
  }
  return 0;
}
