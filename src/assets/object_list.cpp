#include "assets/object_list.h"

#include <cstdio>

#include "app/game_app.h"
#include "world/tank.h"

namespace {
constexpr int kLineBuffer = 100;  // a skipped line holds at most 98 characters before its break

enum EntryType { kPlayerTank = 0, kEnemyTank = 1, kTurret = 2 };

void SkipLine(std::FILE* file) {
  char line[kLineBuffer];
  if (!std::fgets(line, sizeof line, file)) line[0] = '\0';
}

void Append(WorldObject* head, WorldObject* object) {
  WorldObject* last = head;
  while (last->next) last = last->next;
  last->next = object;
}
}  // namespace

WorldObject* ReadObjectList(const char* path) {
  std::FILE* file = std::fopen(path, "rt");
  if (!file) return nullptr;
  SkipLine(file);
  int count = 0;
  if (std::fscanf(file, "%d\n", &count) != 1) count = 0;

  WorldObject* head = nullptr;
  // Enemies and turrets listed before the first tank wait here, in file order, and
  // follow that tank once it appears.
  WorldObject* early = nullptr;
  for (int i = 0; i < count; ++i) {
    SkipLine(file);
    int type = 0;
    Vector3 p;
    // An entry cut short ends the list: nothing after it can be read as an entry.
    if (std::fscanf(file, "%d ", &type) != 1 || std::fscanf(file, "%f ", &p.x) != 1 ||
        std::fscanf(file, "%f ", &p.y) != 1 || std::fscanf(file, "%f\n", &p.z) != 1) {
      break;
    }
    WorldObject* object = nullptr;
    switch (type) {
      case kPlayerTank:
        object = new Tank(0, 1, p);
        if (!head) object->next = early;
        head = object;  // a later tank starts the list afresh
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
    if (head) {
      Append(head, object);
    } else if (early) {
      Append(early, object);
    } else {
      early = object;
    }
  }
  std::fclose(file);
  return head;
}

WorldObject* GameApp::LoadObjectList(const char* path) { return ReadObjectList(path); }
