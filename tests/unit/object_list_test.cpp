#include "world/object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/world/world_setup.h"
#include "world/tank.h"

namespace {

struct Expected {
  int kind;
  int controlMode;
  float x, y, z;  // the stored position (turrets stand 4000 above the file's y)
};

bool operator==(const Expected& a, const Expected& b) {
  return a.kind == b.kind && a.controlMode == b.controlMode && a.x == b.x && a.y == b.y &&
         a.z == b.z;
}

std::ostream& operator<<(std::ostream& os, const Expected& e) {
  return os << "{kind " << e.kind << ", mode " << e.controlMode << ", " << e.x << " " << e.y << " "
            << e.z << "}";
}

// The list from its head, checking that each object is of the class its kind names; the
// objects are freed on the way, so a leak check sees what the loader itself dropped.
std::vector<Expected> Walk(WorldObject* head) {
  std::vector<Expected> out;
  while (head && out.size() < 100) {
    WorldObject* o = head;
    const bool enemy = dynamic_cast<EnemyTank*>(o) != nullptr;
    const bool tank = dynamic_cast<Tank*>(o) != nullptr;
    EXPECT_EQ(enemy, o->kind == 1) << "kind " << o->kind;
    EXPECT_EQ(tank, o->kind == 0 || o->kind == 1) << "kind " << o->kind;
    out.push_back({o->kind, o->controlMode, o->position.x, o->position.y, o->position.z});
    head = o->next;
    delete o;
  }
  return out;
}

constexpr Expected Player(float x, float y, float z) { return {0, 1, x, y, z}; }
constexpr Expected Enemy(float x, float y, float z) { return {1, 0, x, y, z}; }
constexpr Expected Gun(float x, float y, float z) { return {2, 0, x, y + 4000.0f, z}; }

TEST(ObjectListTest, EntriesBecomeObjectsLinkedInFileOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Expected> list;
  };
  const Case cases[] = {
      {"one of each",
       "scene\n3\nme\n0 1 2 3\nenemy\n1 10 20 30\nturret\n2 5 -1e3 7.5\n",
       {Player(1, 2, 3), Enemy(10, 20, 30), Gun(5, -1000, 7.5f)}},
      {"the base plane's edges and an odd code off it",
       "scene\n3\nme\n0 0 0 500000\nodd\n3 -9 0 600000\nturret\n2 500000 0 0\n",
       {Player(0, 0, 500000), Gun(500000, 0, 0)}},
      {"no entries", "scene\n0\n", {}},
      {"only unknown codes", "scene\n3\na\n3 1 1 1\nb\n-1 2 2 2\nc\n7 3 3 3\n", {}},
      {"code 3 skipped",
       "scene\n3\nme\n0 0 0 0\nodd\n3 9 9 9\nturret\n2 1 1 1\n",
       {Player(0, 0, 0), Gun(1, 1, 1)}},
      {"second tank starts afresh",
       "scene\n4\nme\n0 0 0 0\nenemy\n1 1 1 1\nnew me\n0 5 5 5\nturret\n2 6 6 6\n",
       {Player(5, 5, 5), Gun(6, 6, 6)}},
      {"blank lines and free layout",
       "scene\n\n2\n\n\nme\n0\n1\n2 3\n\n\n\nturret\n  2\t4   5\n\n6\n",
       {Player(1, 2, 3), Gun(4, 5, 6)}},
      {"line ends with CR LF",
       "scene\r\n2\r\nme\r\n0 1 2 3\r\nenemy\r\n1 4 5 6\r\n",
       {Player(1, 2, 3), Enemy(4, 5, 6)}},
      // Nothing to append to yet: such objects wait and follow the first tank, in order.
      {"entries before the first tank",
       "scene\n5\nturret\n2 1 0 1\nenemy\n1 2 0 2\nme\n0 3 0 3\nenemy\n1 4 0 4\nnew me\n0 9 0 9\n",
       {Player(9, 0, 9)}},
      {"entries before the only tank",
       "scene\n4\nturret\n2 1 0 1\nenemy\n1 2 0 2\nme\n0 3 0 3\nenemy\n1 4 0 4\n",
       {Player(3, 0, 3), Gun(1, 0, 1), Enemy(2, 0, 2), Enemy(4, 0, 4)}},
      {"entries before a tank that never comes", "scene\n1\nturret\n2 1 0 1\n", {}},
      // More entries announced than the file holds: the list ends with the file.
      {"count beyond the file",
       "scene\n2147483647\nme\n0 1 1 1\nenemy\n1 2 2 2\n",
       {Player(1, 1, 1), Enemy(2, 2, 2)}},
      {"entry cut short", "scene\n3\nme\n0 1 1 1\nenemy\n1 2 2\n", {Player(1, 1, 1)}},
      // A label line holds 98 characters; what a longer one leaves is read as numbers.
      {"label of 98 characters",
       "scene\n1\n" + std::string(98, '7') + "\n0 1 2 3\n",
       {Player(1, 2, 3)}},
      {"label longer than 98 characters",
       "scene\n2\n" + std::string(99, 'a') + "0 7 7 7\nenemy\n1 1 2 3\n",
       {Player(7, 7, 7), Enemy(1, 2, 3)}},
      {"negative count", "scene\n-4\nme\n0 1 1 1\n", {}},
      {"empty file", "", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = ::testing::TempDir() + "/object_list_" + std::to_string(n++) + ".txt";
    ASSERT_TRUE(world_setup::WriteFile(path, c.text.c_str()));
    EXPECT_EQ(Walk(ReadObjectList(path.c_str())), c.list) << c.name;
  }
}

// A number that is no finite number, or an object off the base plane, refuses the whole
// list, and the fault names the line; so does text where a number belongs.
TEST(ObjectListTest, NonFiniteNumbersAndPlacesOffThePlaneRefuseTheList) {
  const std::string head = "scene\n3\nme\n0 1 2 3\nenemy\n";  // the entry tried is line 6
  const std::string after = "\nturret\n2 7 7 7\n";
  struct Case {
    const char* entry;
    const char* fault;
  } cases[] = {
      {"1 nan 2 2", "line 6: x is not a finite number"},
      {"1 2 -nan 2", "line 6: y is not a finite number"},
      {"1 2 2 inf", "line 6: z is not a finite number"},
      {"1 -inf 2 2", "line 6: x is not a finite number"},
      {"1 1e308 2 2", "line 6: x is not a finite number"},
      {"1 2 1e39 2", "line 6: y is not a finite number"},
      {"1 2 2 -1e300", "line 6: z is not a finite number"},
      {"x 2 2 2", "line 6: the type code is not a number"},
      {"1 2 two 2", "line 6: y is not a finite number"},
      {"1 -0.5 2 2", "line 6: the position lies off the base plane (x and z from 0 to 500000)"},
      {"1 2 2 500000.1", "line 6: the position lies off the base plane (x and z from 0 to 500000)"},
      {"1 2 2 -3e38", "line 6: the position lies off the base plane (x and z from 0 to 500000)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = ::testing::TempDir() + "/refused_list_" + std::to_string(n++) + ".txt";
    ASSERT_TRUE(world_setup::WriteFile(path, (head + c.entry + after).c_str()));
    std::string fault;
    EXPECT_EQ(Walk(ReadObjectList(path.c_str(), &fault)), std::vector<Expected>{}) << c.entry;
    EXPECT_EQ(fault, c.fault) << c.entry;
  }
  // Before the first tank too: what waited for it goes with the list.
  const std::string path = ::testing::TempDir() + "/refused_list_early.txt";
  ASSERT_TRUE(world_setup::WriteFile(path, "s\n3\nt\n2 1 1 1\nme\n0 1 1 1\nbad\n1 1 1 nan\n"));
  std::string fault;
  EXPECT_EQ(ReadObjectList(path.c_str(), &fault), nullptr);
  EXPECT_EQ(fault, "line 8: z is not a finite number");
}

TEST(ObjectListTest, MissingFileGivesNoList) {
  EXPECT_EQ(ReadObjectList((::testing::TempDir() + "/no/such/list.txt").c_str()), nullptr);
  EXPECT_EQ(ReadObjectList(::testing::TempDir().c_str()), nullptr) << "a directory";
}

TEST(ObjectListTest, NewObjectsAreAliveAndUnlinkedUntilStarted) {
  const std::string path = ::testing::TempDir() + "/object_list_state.txt";
  ASSERT_TRUE(world_setup::WriteFile(path, "scene\n1\nme\n0 1 1 1\n"));
  WorldObject* head = ReadObjectList(path.c_str());
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->state, 0);
  EXPECT_EQ(head->objects, nullptr);
  delete head;
}

}  // namespace
