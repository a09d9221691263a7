// How the per-frame work grows with what it walks: ground faces per shell step and per
// tank move, spent shells per list update, out-of-view objects per frame; and the frame's
// game-side cost of shells in flight and of driving tanks over the committed ground
// repeated on 1, 4 and 16 tiles, with the index's memory beside the faces' own.
// Each family runs at several counts so the per-item cost can be fitted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "common/frame_clock.h"
#include "support/tiled_ground.h"
#include "world/ground.h"
#include "world/shell.h"
#include "world/tank.h"
#include "world/tuning.h"

namespace {

constexpr float kField = 500000.0f;  // the base plane's side
constexpr float kViewRange = tuning::tank::kTankRange;

float Dot(const float n[3], Vector3 p) { return n[0] * p.x + n[1] * p.y + n[2] * p.z; }

// A face with its plane through `centre`; its outline admits every point, so only the
// sphere and plane tests decide.
Face MakeFace(Vector3 normal, Vector3 centre, float radius) {
  Face f{};
  f.normal[0] = normal.x;
  f.normal[1] = normal.y;
  f.normal[2] = normal.z;
  f.centre[0] = centre.x;
  f.centre[1] = centre.y;
  f.centre[2] = centre.z;
  f.planeOffset = -Dot(f.normal, centre);
  f.radius = radius;
  for (EdgePlane& e : f.edges) e.offset = 1.0f;
  return f;
}

// Two layouts of the same count: `spread` is terrain-like (faces all over the field, the
// index leaves few near the query), `near` puts every face around the query so each one
// runs every test and still none is hit — the most a query over that many faces costs.
enum class Layout { kSpread, kNear };

// Where the queries happen: a shell flying level along +z, a tank probe around it.
constexpr Vector3 kQueryPoint = {250000.0f, 1000.0f, 250000.0f};
constexpr Vector3 kFlight = {0.0f, 0.0f, 1.0f};
constexpr float kShellStep = 16 * tuning::shell::kShellSpeed;  // a 16 ms frame

struct GroundFixture {
  std::vector<Face> faces;
  FaceGroup group{};
  GroundMesh mesh{};
  Ground ground;

  GroundFixture(int count, Layout layout) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    faces.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      if (layout == Layout::kSpread) {
        // Raised terrain and walls: half of the faces look up, half stand upright.
        const float a = unit(rng) * 6.2831853f;
        const bool wall = (i % 2) == 1;
        const Vector3 n =
            wall ? Vector3{std::sin(a), 0.0f, std::cos(a)} : Vector3{0.0f, 1.0f, 0.0f};
        const Vector3 c = {unit(rng) * kField, unit(rng) * 5000.0f, unit(rng) * kField};
        faces.push_back(MakeFace(n, c, 3000.0f + unit(rng) * 5000.0f));
      } else {
        // Facing the shell, 20000 ahead of it: in reach, but the step ends in front.
        const Vector3 c = {kQueryPoint.x + (unit(rng) - 0.5f) * 1000.0f, kQueryPoint.y,
                           kQueryPoint.z + 20000.0f};
        faces.push_back(MakeFace({0.0f, 0.0f, -1.0f}, c, 30000.0f));
      }
    }
    group.faces = faces.data();
    group.faceCount = count;
    group.verticesPerFace = 4;
    mesh.groupCount = 1;
    mesh.groups = &group;
    ground.meshes = &mesh;
    ground.meshCount = 1;
    ground.currentMesh = 0;
    ground.BuildIndex();
  }
  ~GroundFixture() { ground.meshes = nullptr; }
};

// A tank's collision probe: four corners around a point.
struct Probe {
  MeshVertex corners[4]{};
  Face face{};
  explicit Probe(Vector3 at) {
    const float dx[4] = {-1500.0f, 1500.0f, 1500.0f, -1500.0f};
    const float dz[4] = {-2500.0f, -2500.0f, 2500.0f, 2500.0f};
    for (int j = 0; j < 4; ++j) {
      corners[j].x = at.x + dx[j];
      corners[j].y = at.y;
      corners[j].z = at.z + dz[j];
    }
    face.vertices = corners;
    face.vertexCount = 4;
  }
};

void ShellHitsGround(benchmark::State& state, Layout layout) {
  GroundFixture fixture(static_cast<int>(state.range(0)), layout);
  const Vector3 oldPos = kQueryPoint;
  const Vector3 newPos = {oldPos.x, oldPos.y, oldPos.z + kShellStep};
  for (auto _ : state) {
    bool hit = fixture.ground.ShellHitsGround(kFlight, newPos, oldPos);
    benchmark::DoNotOptimize(hit);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FindBlockingFace(benchmark::State& state, Layout layout) {
  GroundFixture fixture(static_cast<int>(state.range(0)), layout);
  const float move = 112.0f;  // 16 ms at the enemy's 7 units per ms
  const Probe oldProbe(kQueryPoint);
  const Probe newProbe({kQueryPoint.x, kQueryPoint.y, kQueryPoint.z + move});
  const Vector3 motion = {0.0f, 0.0f, move};
  for (auto _ : state) {
    const Face* face = fixture.ground.FindBlockingFace(motion, newProbe.face, oldProbe.face);
    benchmark::DoNotOptimize(face);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The counts of each family, with the fitted per-item cost where every count is above 0.
void FaceCounts(benchmark::internal::Benchmark* b) {
  b->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
}
void ObjectCounts(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
}
// The library's fit rejects a count of 0; the runner fits fixed + count x per-item itself.
void ShellCounts(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1000)->Arg(10000); }

BENCHMARK_CAPTURE(ShellHitsGround, spread, Layout::kSpread)->Apply(FaceCounts);
BENCHMARK_CAPTURE(ShellHitsGround, near, Layout::kNear)->Apply(FaceCounts);
BENCHMARK_CAPTURE(FindBlockingFace, spread, Layout::kSpread)->Apply(FaceCounts);
BENCHMARK_CAPTURE(FindBlockingFace, near, Layout::kNear)->Apply(FaceCounts);

// The committed play ground repeated on 1, 4 or 16 tiles (a square of them), indexed as a
// loaded ground is.
tiled_ground::TiledGround& PlayGround(int64_t tiles) {
  static std::unique_ptr<tiled_ground::TiledGround> grounds[17];
  static FaceGroup* source = [] {
    int32_t count = 0;
    return ReadMeshFile(TOBRIN_SOURCE_DIR "/data/obj/grd/grd1.txt", &count);
  }();
  std::unique_ptr<tiled_ground::TiledGround>& g = grounds[tiles];
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(tiles))));
  if (!g) g = std::make_unique<tiled_ground::TiledGround>(source[0], side, side);
  return *g;
}

// Where tanks stand and fire from: the corridor's floors, on every tile.
std::vector<Vector3> CorridorSpots(const FaceGroup& faces) {
  std::vector<Vector3> spots;
  for (int32_t i = 0; i < faces.faceCount; ++i) {
    const Face& f = faces.faces[i];
    if (f.normal[1] > 0.9f && f.centre[1] < 1000.0f)
      spots.push_back({f.centre[0], 0.0f, f.centre[2]});
  }
  return spots;
}

// The sine and cosine tables that flight and driving read.
void BuildTables() {
  Mover m;
  if (!g_sinTable) g_sinTable = m.BuildSinTable();
  if (!g_cosTable) g_cosTable = m.BuildCosTable();
}

// Heading within the tables, as the guns and hulls keep them.
int RandomHeading(std::mt19937& rng) { return static_cast<int>(rng() % 2879) - 1439; }

constexpr uint32_t kFrameMs = 20;  // four ground probes a shell
constexpr float kMuzzleHeight = tuning::tank::kMuzzleRise;

// A frame of `count` shells in flight, each stepped as the play frame steps it (its drawing
// calls go to no context). A shell that stops, or has flown a second and so is about to
// leave the battlefield, is fired again from a corridor floor at once, so that the count
// stays and every shell flies over terrain.
void ShellsInFlight(benchmark::State& state) {
  const int64_t tiles = state.range(0);
  const int count = static_cast<int>(state.range(1));
  Ground& ground = PlayGround(tiles).ground();
  const std::vector<Vector3> spots = CorridorSpots(PlayGround(tiles).faces());
  BuildTables();
  std::mt19937 rng(5);
  g_frameClock.currentTime = 1000000;
  g_frameClock.frameTime = kFrameMs;
  auto fire = [&](Shell& shell) {
    Vector3 at = spots[rng() % spots.size()];
    at.y = kMuzzleHeight;
    shell.phase = 0;
    shell.Launch(at, {0, -static_cast<int>(rng() % 12), RandomHeading(rng)});
  };
  std::vector<std::unique_ptr<Shell>> shells;
  for (int i = 0; i < count; ++i) {
    shells.push_back(std::make_unique<Shell>());
    shells.back()->SetWorld(&ground, nullptr);
    fire(*shells.back());
  }
  for (auto _ : state) {
    g_frameClock.currentTime += kFrameMs;
    for (const auto& shell : shells) {
      shell->Step();
      if (shell->phase != 0 || shell->flown > 1000) fire(*shell);
    }
    benchmark::ClobberMemory();
  }
  state.counters["faces"] = PlayGround(tiles).faces().faceCount;
  state.SetItemsProcessed(state.iterations() * count);
}

// A frame of `count` tanks driving the player's way (each alone in its list, so only the
// ground's test grows with the ground), turning now and then; after 250 frames a tank
// starts again from a corridor floor, so that none wanders off the battlefield.
void TanksDriving(benchmark::State& state) {
  const int64_t tiles = state.range(0);
  const int count = static_cast<int>(state.range(1));
  Ground& ground = PlayGround(tiles).ground();
  const std::vector<Vector3> spots = CorridorSpots(PlayGround(tiles).faces());
  static FaceGroup* box = [] {
    int32_t n = 0;
    return ReadMeshFile(TOBRIN_SOURCE_DIR "/data/obj/tank/stank/tank1box.txt", &n);
  }();
  BuildTables();
  std::mt19937 rng(6);
  g_frameClock.currentTime = 1000000;
  g_frameClock.frameTime = kFrameMs;
  struct Driver {
    std::unique_ptr<Tank> tank;
    int age = 0;
  };
  auto place = [&](Driver& d) {
    Tank& t = *d.tank;
    t.position = spots[rng() % spots.size()];
    t.heading = RandomHeading(rng);
    t.PlaceBoxFace(t.lastFreeFace, t.position);
    t.Enqueue(CmdForward);
    d.age = static_cast<int>(rng() % 250);
  };
  std::vector<Driver> drivers(static_cast<size_t>(count));
  for (Driver& d : drivers) {
    d.tank = std::make_unique<Tank>(1, 1, Vector3{});
    Tank& t = *d.tank;
    t.speed = 7.0f;
    t.turnRate = 1;
    t.objects = &t;
    t.ground = &ground;
    t.boxGroups = box;
    t.boxGroupCount = 1;
    place(d);
  }
  const int turns[] = {CmdTurnLeft, CmdTurnRight, CmdStopTurn, CmdStopTurn};
  for (auto _ : state) {
    g_frameClock.currentTime += kFrameMs;
    for (Driver& d : drivers) {
      if (++d.age % 25 == 0) d.tank->Enqueue(turns[rng() % 4]);
      d.tank->Drive();
      if (d.age >= 250) place(d);
    }
    benchmark::ClobberMemory();
  }
  for (Driver& d : drivers) {
    delete[] d.tank->lastFreeFace.vertices;
    d.tank->boxGroups = nullptr;
  }
  state.counters["faces"] = PlayGround(tiles).faces().faceCount;
  state.SetItemsProcessed(state.iterations() * count);
}

// Building the index of the tiled ground, and what it holds beside the faces themselves
// (the face records and their vertices, as the mesh reader allocates them).
void GroundIndexBuild(benchmark::State& state) {
  tiled_ground::TiledGround& tiled = PlayGround(state.range(0));
  GroundIndex index;
  for (auto _ : state) {
    index.Build(&tiled.faces(), 10000.0f);
    benchmark::DoNotOptimize(index.faceCount);
  }
  state.counters["faces"] = tiled.faces().faceCount;
  state.counters["face_bytes"] = static_cast<double>(tiled.FaceBytes());
  state.counters["index_bytes"] = static_cast<double>(index.Bytes());
  state.counters["index_per_face_bytes"] =
      static_cast<double>(index.Bytes()) / static_cast<double>(tiled.FaceBytes());
}

void TileCounts(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> counts) {
  for (int64_t tiles : {1, 4, 16}) {
    for (int64_t n : counts) b->Args({tiles, n});
  }
}
BENCHMARK(ShellsInFlight)->Apply([](benchmark::internal::Benchmark* b) {
  TileCounts(b, {10, 100, 1000});
});
BENCHMARK(TanksDriving)->Apply([](benchmark::internal::Benchmark* b) {
  TileCounts(b, {1, 10, 100});
});
BENCHMARK(GroundIndexBuild)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// One play frame's shell update over a list that holds only spent shells, as a long
// fight leaves it: spent shells are never removed.
void ShellListUpdateSpent(benchmark::State& state) {
  g_frameClock.frameTime = 16;
  ShellList list;
  std::vector<std::unique_ptr<Shell>> owned;
  for (int64_t i = 0; i < state.range(0); ++i) {
    owned.push_back(std::make_unique<Shell>());
    Shell* shell = owned.back().get();
    shell->phase = 1;
    shell->next = list.head;
    list.head = shell;
  }
  for (auto _ : state) {
    list.Update();
    benchmark::ClobberMemory();
  }
  list.head = nullptr;
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ShellListUpdateSpent)->Apply(ShellCounts);

// Objects placed in a ring 150000 ... 250000 from the player: beyond the view range, so
// their frame is the range gate alone. `Object` is EnemyTank or Turret.
template <typename Object>
void OutOfViewFrame(benchmark::State& state) {
  g_frameClock.frameTime = 16;
  const int kind = std::is_same<Object, Turret>::value ? 2 : 1;
  Tank player(0, 1, {0.0f, 0.0f, 0.0f});
  std::vector<std::unique_ptr<Object>> owned;
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  WorldObject* head = nullptr;
  for (int64_t i = 0; i < state.range(0); ++i) {
    const float a = unit(rng) * 6.2831853f;
    const float r = 150000.0f + unit(rng) * 100000.0f;
    owned.push_back(
        std::make_unique<Object>(kind, 0, Vector3{r * std::sin(a), 0.0f, r * std::cos(a)}));
    Object* o = owned.back().get();
    // What Start sets and the gate reads; the models are never needed out of view.
    o->viewRange = kViewRange;
    o->objects = &player;
    o->next = head;
    head = o;
  }
  for (auto _ : state) {
    for (WorldObject* o = head; o; o = o->next) o->RunFrame();
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_TEMPLATE(OutOfViewFrame, EnemyTank)->Apply(ObjectCounts);
BENCHMARK_TEMPLATE(OutOfViewFrame, Turret)->Apply(ObjectCounts);

}  // namespace

BENCHMARK_MAIN();
