#include "world/object_list.h"

#include <cmath>
#include <string>

#include "assets/text_scanner.h"
#include "world/ground.h"
#include "world/tank.h"

namespace {
constexpr int kLineBuffer = 100;  // a skipped line holds at most 98 characters before its break

enum EntryType { kPlayerTank = 0, kEnemyTank = 1, kTurret = 2 };

// How an entry's numbers scan.
enum Scan {
  kScanned,
  kCutShort,   // the file ends first: the list ends there
  kNotANumber  // text that is no number ("nan", "inf", a word)
};

Scan ScanInt(TextScanner& in, int32_t* out) {
  in.SkipSpace();
  if (in.AtEnd()) return kCutShort;
  if (!in.NumberFollows()) return kNotANumber;
  const size_t before = in.Remaining();
  *out = in.ReadInt();
  return in.Remaining() < before ? kScanned : kNotANumber;
}

Scan ScanFloat(TextScanner& in, float* out) {
  in.SkipSpace();
  if (in.AtEnd()) return kCutShort;
  if (!in.NumberFollows()) return kNotANumber;
  *out = in.ReadFloat();
  return std::isfinite(*out) ? kScanned : kNotANumber;
}

bool OnBasePlane(const Vector3& p) {
  return p.x >= 0.0f && p.x <= kBasePlaneSide && p.z >= 0.0f && p.z <= kBasePlaneSide;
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

WorldObject* ReadObjectList(const char* path, std::string* fault) {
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
    Scan scan = ScanInt(in, &type);
    const char* why = scan == kNotANumber ? "the type code is not a number" : nullptr;
    const char* const notFinite[] = {"x is not a finite number", "y is not a finite number",
                                     "z is not a finite number"};
    float* const coordinates[] = {&p.x, &p.y, &p.z};
    for (int axis = 0; axis < 3 && scan == kScanned; ++axis) {
      scan = ScanFloat(in, coordinates[axis]);
      if (scan == kNotANumber) why = notFinite[axis];
    }
    if (scan == kScanned && type >= kPlayerTank && type <= kTurret && !OnBasePlane(p))
      why = "the position lies off the base plane (x and z from 0 to 500000)";
    if (why) {
      if (fault) *fault = "line " + std::to_string(in.Line()) + ": " + why;
      DeleteList(head ? head : early);
      return nullptr;
    }
    if (scan == kCutShort) break;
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
