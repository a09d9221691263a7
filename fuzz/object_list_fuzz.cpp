// Object list files: any bytes must give a list (or nothing) that can be walked to its end.
#include <cstdlib>
#include <new>
#include <unordered_set>

#include "world/object_list.h"
#include "fuzz_input.h"
#include "world/turret.h"

TOBRIN_FUZZ_SETUP("object_list")

// The loader leaves objects unreachable by design (those before a second tank entry, or all
// of them when no tank comes), and the game keeps them until it ends. Millions of runs would
// pile them up, so every block the loader allocates is tracked and the leftovers are freed.
namespace {
bool g_tracking = false;
std::unordered_set<void*>& Live() {
  static auto* live = new std::unordered_set<void*>;
  return *live;
}
void Track(void* p, bool alive) {
  if (!g_tracking) return;
  g_tracking = false;  // the set allocates too
  if (alive) {
    Live().insert(p);
  } else {
    Live().erase(p);
  }
  g_tracking = true;
}
}  // namespace

// Every plain form of the global allocation operators, so that all of them pair up.
namespace {
void* Allocate(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p) Track(p, true);
  return p;
}
void Release(void* p) {
  Track(p, false);
  std::free(p);
}
}  // namespace

void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  g_tracking = true;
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
  g_tracking = false;
  for (void* p : Live()) std::free(p);
  Live().clear();
  return 0;
}
