#include "world/object_list.h"

#include "assets/text_scanner.h"
#include "world/tank.h"

namespace {
constexpr int kLineBuffer = 100;  // a skipped line holds at most 98 characters before its break

enum EntryType { kPlayerTank = 0, kEnemyTank = 1, kTurret = 2 };

// One number, as "%d" or "%f" would scan it; false when the text holds none there.
bool ScanInt(TextScanner& in, int32_t* out) {
  in.SkipSpace();
  const size_t before = in.Remaining();
  *out = in.ReadInt();
  return in.Remaining() < before;
}

bool ScanFloat(TextScanner& in, float* out) {
  in.SkipSpace();
  const size_t before = in.Remaining();
  *out = in.ReadFloat();
  return in.Remaining() < before;
}

// Objects no list will ever reach again: nobody else holds them yet.
void DeleteList(WorldObject* object) {
  while (object) {
    WorldObject* next = object->next;
    delete object;
    object = next;
  }
}

}  // namespace

void FreeObjectList(WorldObject* head) { DeleteList(head); }

WorldObject* ReadObjectList(const char* path) {
  TextScanner in;
  if (!in.Open(path)) return nullptr;
  in.SkipLine(kLineBuffer);
  int32_t count = 0;
  ScanInt(in, &count);

  WorldObject* head = nullptr;
  // Enemies and turrets listed before the first tank wait here, in file order, and
  // follow that tank once it appears.
  WorldObject* early = nullptr;
  WorldObject* tail = nullptr;  // the last object of whichever chain is growing
  for (int32_t i = 0; i < count; ++i) {
    in.SkipSpace();
    in.SkipLine(kLineBuffer);
    int32_t type = 0;
    Vector3 p;
    // An entry cut short ends the list: this also ends a count larger than the file.
    if (!ScanInt(in, &type) || !ScanFloat(in, &p.x) || !ScanFloat(in, &p.y) ||
        !ScanFloat(in, &p.z)) {
      break;
    }
    WorldObject* object = nullptr;
    switch (type) {
      case kPlayerTank:
        object = new Tank(0, 1, p);
        if (head) {
          DeleteList(head);  // a later tank starts the list afresh
          tail = object;
        } else {
          object->next = early;
          if (!early) tail = object;
        }
        head = object;
        continue;
      case kEnemyTank:
        object = new EnemyTank(1, 0, p);
        break;
      case kTurret:
        object = new Turret(2, 0, p);
        break;
      default:
        continue;
    }
    if (tail) {
      tail->next = object;
    } else {
      early = object;
    }
    tail = object;
  }
  if (!head) DeleteList(early);
  return head;
}
