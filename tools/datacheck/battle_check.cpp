// The rules a battlefield is laid out by, held with the game's own ground, shell and
// object code on a grid of the places the player's tank can drive to.
#include "datacheck/battle_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "assets/mesh_files.h"
#include "common/frame_clock.h"
#include "datacheck/report.h"
#include "world/ground.h"
#include "world/mover.h"
#include "world/object_list.h"
#include "world/shell.h"
#include "world/tuning.h"
#include "world/turret.h"

namespace datacheck {
namespace {

// The game's numbers the rules are about.
constexpr double kViewRange = tuning::tank::kTankRange;      // enemies act and are drawn within
constexpr double kMuzzleHeight = tuning::tank::kMuzzleRise;  // a tank's muzzle above its position
constexpr double kReferenceRise = tuning::turret::kAimPointRise;  // GetPosition above the position
constexpr double kHitRadius = tuning::turret::kHitRadius;         // a shell this close hits
constexpr double kProbeRise = tuning::tank::kBoxRise;  // the collision box rides this high
constexpr double kOrbitRadius = -tuning::camera::kOrbitDistance;
constexpr double kOrbitEyeHeight = tuning::camera::kOrbitHeight;
constexpr double kChaseEyeHeight = tuning::camera::kEyeHeight;
constexpr double kMenuDepth = 10000;
constexpr double kPlayerSpeed = tuning::tank::kPlayerSpeed;  // units per millisecond
constexpr uint32_t kFrameMs = 20;
constexpr double kShellStep = tuning::shell::kShellSpeed * kFrameMs;
constexpr double kFightDistance = tuning::tank::kHoldDistance;  // where enemy tanks stop to shoot
constexpr double kPi = 3.14159265358979323846;

// What the rules hold the layout to.
constexpr double kGrid = 2500;         // spacing of the player positions tried
constexpr double kGroupReach = 25000;  // enemies this close together are one group
constexpr double kMaxDriveMs = 15000;  // from one group to the next
constexpr int kOrbitSteps = 180;       // orbit headings tried round each position
constexpr int kAngleStep = 4;          // shell angles tried across a hit sphere, in units

struct V {
  double x, y, z;
};
V Add(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Mul(V a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Planar(V a, V b) { return std::hypot(a.x - b.x, a.z - b.z); }
Vector3 ToVector(V v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
V FromVector(const Vector3& v) { return {v.x, v.y, v.z}; }
std::string Where(V p) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%.0f, %.0f)", p.x, p.z);
  return buffer;
}

int Units(double radians) { return static_cast<int>(std::lround(radians * 720 / kPi)); }

struct Enemy {
  WorldObject* object;
  V position;  // stored position
  int group;
};

class Battlefield {
 public:
  Battlefield(FaceGroup* groups, int32_t groupCount, WorldObject* objects, const Face& probe)
      : objects_(objects), probe_(probe) {
    mesh_.groupCount = groupCount;
    mesh_.groups = groups;
    ground_.meshes = &mesh_;
    ground_.meshCount = 1;
    faces_ = groupCount > 0 ? &groups[0] : nullptr;
    start_ = FromVector(objects->position);
    for (WorldObject* o = objects->next; o; o = o->next) {
      enemies_.push_back({o, FromVector(o->position), -1});
    }
    Group();
    Flood();
  }
  ~Battlefield() { ground_.meshes = nullptr; }

  void CheckFarLines(Report& report);
  void CheckOrbit(Report& report);
  void CheckRoute(Report& report);
  std::vector<Vector3> Places() const {
    std::vector<Vector3> places;
    for (int c : cells_) places.push_back(ToVector(Cell(c)));
    return places;
  }

 private:
  // Enemies form groups by nearness, numbered in list order of their first member.
  void Group() {
    int groups = 0;
    for (size_t i = 0; i < enemies_.size(); ++i) {
      if (enemies_[i].group >= 0) continue;
      enemies_[i].group = groups;
      for (bool grew = true; grew;) {
        grew = false;
        for (Enemy& e : enemies_) {
          if (e.group >= 0) continue;
          for (const Enemy& m : enemies_) {
            if (m.group == groups && Planar(m.position, e.position) < kGroupReach) {
              e.group = groups, grew = true;
              break;
            }
          }
        }
      }
      ++groups;
    }
    groupCount_ = groups;
  }

  // The probe's four corners for a tank at p facing `heading`, in world coordinates.
  void PlaceProbe(V p, int heading, MeshVertex* corners) const {
    const double a = (heading >> 2) * kPi / 180;
    const double c = std::cos(a), s = std::sin(a);
    for (int k = 0; k < 4; ++k) {
      const MeshVertex& v = probe_.vertices[k];
      corners[k] = v;
      const double y = v.y + kProbeRise;
      corners[k].x = static_cast<float>(p.x + v.x * c + v.z * s);
      corners[k].y = static_cast<float>(p.y + y);
      corners[k].z = static_cast<float>(p.z - v.x * s + v.z * c);
    }
  }

  // Whether the tank drives from a to b (one grid step along an axis) without a wall. The
  // sweep starts a probe's length behind a, so that a place where the tank could not turn
  // to face b (its nose would be in a wall) does not count as a way through.
  bool Drives(V a, V b) const {
    const int heading = b.x > a.x ? 360 : b.x < a.x ? -360 : b.z > a.z ? 0 : 720;
    MeshVertex oldCorners[4], newCorners[4];
    Face oldProbe = probe_, newProbe = probe_;
    oldProbe.vertices = oldCorners, newProbe.vertices = newCorners;
    oldProbe.vertexCount = newProbe.vertexCount = 4;
    double reach = 0;
    for (int k = 0; k < 4; ++k) {
      reach =
          std::max(reach, std::hypot(double{probe_.vertices[k].x}, double{probe_.vertices[k].z}));
    }
    const V dir = Mul(Sub(b, a), 1 / kGrid);
    const V from = Sub(a, Mul(dir, reach));
    const double length = kGrid + reach;
    constexpr double kStep = 400;  // no longer than a fast frame's drive
    // Only faces near the sweep can stop it (the ground looks no farther than a face's
    // radius and 10000 from a corner).
    const PartGround near(FacesNear(from, b, reach + 10000 + kStep));
    PlaceProbe(from, heading, oldCorners);
    for (double done = kStep; done < length + kStep; done += kStep) {
      const V p = Add(from, Mul(dir, std::min(done, length)));
      PlaceProbe(p, heading, newCorners);
      if (near.ground.FindBlockingFace(ToVector(dir), newProbe, oldProbe)) return false;
      std::copy(newCorners, newCorners + 4, oldCorners);
    }
    return true;
  }

  // Every grid position the player's tank reaches from its start, and the driving
  // distance to each from any of `from` (grid indices).
  void Flood() {
    nx_ = static_cast<int>(500000 / kGrid) + 1;
    originX_ = std::fmod(start_.x, kGrid), originZ_ = std::fmod(start_.z, kGrid);
    drivable_.assign(static_cast<size_t>(nx_ * nx_), false);
    links_.assign(static_cast<size_t>(nx_ * nx_), 0);
    std::deque<int> open{Index(start_)};
    drivable_[static_cast<size_t>(open.front())] = true;
    while (!open.empty()) {
      const int c = open.front();
      open.pop_front();
      const std::vector<int> around = Neighbours(c);
      for (int j = 0; j < 4; ++j) {
        const int n = around[static_cast<size_t>(j)];
        if (n < 0 || !Drives(Cell(c), Cell(n))) continue;
        links_[static_cast<size_t>(c)] |= 1 << j;
        if (drivable_[static_cast<size_t>(n)]) continue;
        drivable_[static_cast<size_t>(n)] = true;
        open.push_back(n);
      }
    }
    for (int c = 0; c < nx_ * nx_; ++c) {
      if (drivable_[static_cast<size_t>(c)]) cells_.push_back(c);
    }
  }

  int Index(V p) const {
    const int i = static_cast<int>(std::lround((p.x - originX_) / kGrid));
    const int k = static_cast<int>(std::lround((p.z - originZ_) / kGrid));
    return k * nx_ + i;
  }
  V Cell(int c) const {
    return {originX_ + (c % nx_) * kGrid, start_.y, originZ_ + (c / nx_) * kGrid};
  }
  std::vector<int> Neighbours(int c) const {
    const int i = c % nx_, k = c / nx_;
    return {i + 1 < nx_ ? c + 1 : -1, i > 0 ? c - 1 : -1, k + 1 < nx_ ? c + nx_ : -1,
            k > 0 ? c - nx_ : -1};
  }

  // Driving distance from the cells of `from` to every drivable cell (negative: unreached).
  std::vector<double> Distances(const std::vector<int>& from) const {
    std::vector<double> d(drivable_.size(), -1);
    std::deque<int> open;
    for (int c : from) d[static_cast<size_t>(c)] = 0, open.push_back(c);
    while (!open.empty()) {
      const int c = open.front();
      open.pop_front();
      const std::vector<int> around = Neighbours(c);
      for (int j = 0; j < 4; ++j) {
        const int n = around[static_cast<size_t>(j)];
        if (!(links_[static_cast<size_t>(c)] & (1 << j)) || d[static_cast<size_t>(n)] >= 0)
          continue;
        d[static_cast<size_t>(n)] = d[static_cast<size_t>(c)] + kGrid;
        open.push_back(n);
      }
    }
    return d;
  }

  // The ground faces whose bounding sphere comes within `reach` of the segment a..b: the
  // only ones the shell and sight tests over that segment can meet.
  std::vector<Face> FacesNear(V a, V b, double reach, double above = -1e30) const {
    std::vector<Face> near;
    const V d = Sub(b, a);
    const double length2 = std::max(Dot(d, d), 1.0);
    for (int32_t i = 0; faces_ && i < faces_->faceCount; ++i) {
      const Face& f = faces_->faces[i];
      if (!f.vertices || f.vertexCount < 4) continue;
      double top = f.vertices[0].y;
      for (int k = 1; k < 4; ++k) top = std::max(top, static_cast<double>(f.vertices[k].y));
      if (top < above) continue;
      const V c{f.centre[0], f.centre[1], f.centre[2]};
      const double t = std::clamp(Dot(Sub(c, a), d) / length2, 0.0, 1.0);
      const V q = Sub(c, Add(a, Mul(d, t)));
      if (std::sqrt(Dot(q, q)) <= f.radius + reach) near.push_back(f);
    }
    return near;
  }

  // The battlefield's ground cut down to some of its faces.
  struct PartGround {
    explicit PartGround(std::vector<Face> kept) : faces(std::move(kept)) {
      group.faceCount = static_cast<int32_t>(faces.size());
      group.verticesPerFace = 4;
      group.faces = faces.empty() ? nullptr : faces.data();
      mesh.groupCount = 1;
      mesh.groups = &group;
      ground.meshes = &mesh;
      ground.meshCount = 1;
    }
    ~PartGround() {
      ground.meshes = nullptr;
      group.faces = nullptr;
    }
    std::vector<Face> faces;
    FaceGroup group;
    GroundMesh mesh;
    Ground ground;
  };

  // Fires one shell of the game from `muzzle` with the given angles at `target` alone and
  // says whether it hits the target before the ground stops it.
  bool ShellHits(V muzzle, int heading, int pitch, WorldObject* object, double range,
                 Ground* over = nullptr) {
    WorldObject* next = object->next;
    object->next = nullptr;
    const int hitPoints = object->hitPoints;
    object->hitPoints = 1000000;
    g_frameClock.frameTime = kFrameMs;
    g_frameClock.currentTime = 0;
    Shell shell;
    shell.SetWorld(over ? over : &ground_, object);
    shell.Launch(ToVector(muzzle), {0, pitch, heading});
    shell.flown = static_cast<uint32_t>(shell.armingDelay);  // armed from the first step
    bool hit = false;
    for (double flown = 0; flown < range && shell.phase == 0; flown += kShellStep) {
      shell.FlightStep(kFrameMs);
      if (object->hitPoints != 1000000) hit = true;
    }
    object->hitPoints = hitPoints;
    object->next = next;
    return hit;
  }

  // Every shell angle of whole units whose line passes through the target's hit sphere,
  // every fourth unit across it, fired from a tank muzzle at p.
  bool AnyShellHits(V p, Enemy& e, V* muzzleOut = nullptr) {
    const V muzzle = Add(p, {0, kMuzzleHeight, 0});
    if (muzzleOut) *muzzleOut = muzzle;
    const double d = Planar(muzzle, e.position);
    PartGround near(FacesNear(muzzle, e.position, 2 * kHitRadius + 2 * kShellStep));
    const double bearing = std::atan2(e.position.x - muzzle.x, e.position.z - muzzle.z);
    const double spread = std::atan2(kHitRadius, d);
    const int h0 = Units(bearing), span = Units(spread) + 1;
    for (int dh = -span; dh <= span; dh += kAngleStep) {
      for (int dp = -span; dp <= span; dp += kAngleStep) {
        // The shell rises sin(pitch) for each unit across: aim its middle line at the
        // stored position.
        const int p0 = Units(std::asin(std::clamp((e.position.y - muzzle.y) / d, -1.0, 1.0)));
        int heading = (h0 + dh) % 1440;
        if (ShellHits(muzzle, heading, p0 + dp, e.object, d + 2 * kHitRadius, &near.ground)) {
          return true;
        }
      }
    }
    return false;
  }

  // Whether the enemy's gun, aimed as the game aims it, hits the player's tank at p.
  bool EnemyHitsPlayer(const Enemy& e, V p) {
    WorldObject* player = objects_;
    const Vector3 kept = player->position;
    player->position = ToVector(p);
    const bool turret = e.object->kind == 2;
    const V muzzle = Add(e.position, {0, turret ? 1500.0 : kMuzzleHeight, 0});
    const V ref = Add(p, {0, kReferenceRise, 0});
    const int heading = e.object->BearingTo(ToVector(muzzle), ToVector(ref));
    const int pitch =
        e.object->ElevationTo(static_cast<float>(Planar(muzzle, ref)), static_cast<float>(muzzle.y),
                              static_cast<float>(ref.y));
    const bool hit = ShellHits(muzzle, heading, pitch, player, Planar(muzzle, ref) + kHitRadius);
    player->position = kept;
    return hit;
  }

  // Whether a front face of the ground lies on the segment from `eye` to `to`.
  bool Hidden(V eye, V to) const {
    return Hidden(eye, to, faces_ ? faces_->faces : nullptr, faces_ ? faces_->faceCount : 0);
  }
  static bool Hidden(V eye, V to, const Face* faces, int32_t count) {
    const V d = Sub(to, eye);
    const double lowest = std::min(eye.y, to.y);
    for (int32_t i = 0; i < count; ++i) {
      const Face& f = faces[i];
      if (!f.vertices || f.vertexCount < 4) continue;
      double top = f.vertices[0].y;
      for (int k = 1; k < 4; ++k) top = std::max(top, static_cast<double>(f.vertices[k].y));
      if (top < lowest) continue;  // wholly below the sight line
      const V n{f.normal[0], f.normal[1], f.normal[2]};
      const double front = Dot(n, eye) + f.planeOffset;
      const double along = Dot(n, d);
      if (front <= 0 || along >= 0) continue;  // seen from behind: culled
      const double t = -front / along;
      if (t <= 0 || t >= 1) continue;
      const V q = Add(eye, Mul(d, t));
      bool inside = true;
      for (int e = 0; e < 4 && inside; ++e) {
        const EdgePlane& edge = f.edges[e];
        inside =
            edge.normal[0] * q.x + edge.normal[1] * q.y + edge.normal[2] * q.z + edge.offset >= -1;
      }
      if (inside) return true;
    }
    return false;
  }

  WorldObject* objects_;
  const Face& probe_;
  GroundMesh mesh_;
  Ground ground_;
  const FaceGroup* faces_ = nullptr;
  V start_;
  std::vector<Enemy> enemies_;
  int groupCount_ = 0;
  int nx_ = 0;
  double originX_ = 0, originZ_ = 0;
  std::vector<bool> drivable_;
  std::vector<unsigned char> links_;  // per cell: which of its four neighbours it drives to
  std::vector<int> cells_;
};

void Battlefield::CheckFarLines(Report& report) {
  if (cells_.size() < 2) report.Fault("", "the player's tank cannot drive anywhere");
  for (Enemy& e : enemies_) {
    int faults = 0;
    std::string first;
    for (int c : cells_) {
      const V p = Cell(c);
      if (Planar(p, e.position) <= kViewRange) continue;
      if (AnyShellHits(p, e)) {
        if (faults++ == 0) first = Where(p);
      }
    }
    if (faults > 0) {
      report.Fault("enemy at " + Where(e.position),
                   "hittable from " + first + ", beyond its view range (and " +
                       std::to_string(faults - 1) + " more places)");
    }
  }
}

void Battlefield::CheckOrbit(Report& report) {
  // Points of the menu's upper half (the highlighted "start" after a game over, a little
  // inside the item's bar) and of the banner above it, in eye coordinates at the menu's
  // depth.
  std::vector<V> marks;
  for (double x : {-8300.0, -7100.0, -6000.0, -4900.0, -3700.0}) {
    for (double y : {-200.0, -800.0, -1400.0}) marks.push_back({x, y, -kMenuDepth});
    for (double y : {600.0, 1750.0, 2900.0}) marks.push_back({x, y, -kMenuDepth});
  }
  int faults = 0;
  std::string first;
  double lowest = 1e30;
  for (const V& m : marks) lowest = std::min(lowest, kOrbitEyeHeight + m.y);
  for (int c : cells_) {
    const V target = Cell(c);
    const V eyeLevel = Add(target, {0, kOrbitEyeHeight - target.y, 0});
    const std::vector<Face> near = FacesNear(eyeLevel, eyeLevel, kOrbitRadius + 12000, lowest);
    for (int step = 0; step < kOrbitSteps; ++step) {
      const double a = 2 * kPi * step / kOrbitSteps;
      const V eye{target.x + kOrbitRadius * std::sin(a), kOrbitEyeHeight,
                  target.z + kOrbitRadius * std::cos(a)};
      const V forward{-std::sin(a), 0, -std::cos(a)}, right{std::cos(a), 0, -std::sin(a)};
      for (const V& m : marks) {
        const V at = Add(eye, Add(Add(Mul(right, m.x), V{0, m.y, 0}), Mul(forward, -m.z)));
        if (Hidden(eye, at, near.data(), static_cast<int32_t>(near.size()))) {
          if (faults++ == 0) {
            first = Where(target) + " seen from heading " + std::to_string(Units(a));
          }
          break;
        }
      }
    }
  }
  if (faults > 0) {
    report.Fault("", "the orbit after a game over at " + first +
                         " hides the highlighted menu item or the banner behind the ground (and " +
                         std::to_string(faults - 1) + " more views)");
  }
}

void Battlefield::CheckRoute(Report& report) {
  std::vector<int> from{Index(start_)};
  for (int g = 0; g < groupCount_; ++g) {
    const std::string name = "group " + std::to_string(g + 1);
    std::vector<Enemy*> members;
    for (Enemy& e : enemies_)
      if (e.group == g) members.push_back(&e);
    auto nearest = [&](V p) {
      double best = 1e30;
      for (const Enemy* e : members) best = std::min(best, Planar(p, e->position));
      return best;
    };
    // Driving time from where the last group was fought to where this one is.
    const std::vector<double> d = Distances(from);
    double drive = -1;
    std::vector<int> fight;
    for (int c : cells_) {
      if (nearest(Cell(c)) > kFightDistance + kGrid) continue;
      fight.push_back(c);
      const double here = d[static_cast<size_t>(c)];
      if (here >= 0 && (drive < 0 || here < drive)) drive = here;
    }
    if (fight.empty() || drive < 0) {
      report.Fault(name, "cannot be driven up to");
      return;
    }
    if (drive / kPlayerSpeed > kMaxDriveMs) {
      report.Fault(name, "lies " + std::to_string(static_cast<int>(drive / kPlayerSpeed / 1000)) +
                             " s of driving from the last");
    }
    // Seen from where the last fight was: in range, and no ground in the sight line.
    bool seen = false;
    for (int c : from) {
      const V eye = Add(Cell(c), {0, kChaseEyeHeight, 0});
      for (const Enemy* e : members) {
        const V ref = Add(e->position, {0, kReferenceRise, 0});
        if (Planar(eye, ref) <= kViewRange && !Hidden(eye, ref)) seen = true;
      }
    }
    if (!seen) report.Fault(name, "is not in sight from where the last fight was");
    // Cover: a place in reach of the group where no member's aimed shell gets through
    // while the player's reaches one of them; and open ground where the group's shells hit.
    bool covered = false, exposed = false;
    for (int c : fight) {
      const V p = Cell(c);
      bool anyIn = false, allIn = true;
      for (Enemy* e : members) {
        const bool in = EnemyHitsPlayer(*e, p);
        anyIn = anyIn || in;
        allIn = allIn && in;
      }
      if (!anyIn) {
        for (Enemy* e : members) {
          const V muzzle = Add(p, {0, kMuzzleHeight, 0});
          const V ref = Add(e->position, {0, kReferenceRise, 0});
          const int heading = Units(std::atan2(ref.x - muzzle.x, ref.z - muzzle.z));
          const int pitch = Units(std::atan2(ref.y - muzzle.y, Planar(muzzle, ref)));
          if (ShellHits(muzzle, heading, pitch, e->object, Planar(muzzle, ref) + kHitRadius)) {
            covered = true;
          }
        }
      }
      if (allIn) exposed = true;
      if (covered && exposed) break;
    }
    if (!covered) report.Fault(name, "has no cover to fight it from");
    if (!exposed) report.Fault(name, "cannot hit a player in the open");
    from = fight;
  }
}

// Reads the three files and hands the battlefield they make to `use`, if they make one.
template <typename Use>
void WithBattlefield(const std::string& groundPath, const std::string& listPath,
                     const std::string& probePath, Use use) {
  Mover angles;
  if (!g_sinTable) g_sinTable = angles.BuildSinTable();
  if (!g_cosTable) g_cosTable = angles.BuildCosTable();
  int32_t groundGroups = 0, probeGroups = 0;
  FaceGroup* ground = ReadMeshFile(groundPath.c_str(), &groundGroups);
  FaceGroup* probe = ReadMeshFile(probePath.c_str(), &probeGroups);
  WorldObject* objects = ReadObjectList(listPath.c_str());
  if (ground && groundGroups > 0 && probe && probeGroups > 0 && probe[0].faceCount > 0 &&
      probe[0].faces[0].vertexCount >= 4 && objects && objects->next) {
    Battlefield field(ground, groundGroups, objects, probe[0].faces[0]);
    use(field);
  }
  while (objects) {
    WorldObject* next = objects->next;
    delete objects;
    objects = next;
  }
  FreeGroups(ground, groundGroups);
  FreeGroups(probe, probeGroups);
}

}  // namespace

int CheckBattlefield(const std::string& groundPath, const std::string& listPath,
                     const std::string& probePath, std::ostream& out) {
  Report report(out, "battlefield");
  WithBattlefield(groundPath, listPath, probePath, [&](Battlefield& field) {
    field.CheckRoute(report);
    field.CheckOrbit(report);
    field.CheckFarLines(report);
  });
  return report.faults();
}

std::vector<Vector3> DrivablePlaces(const std::string& groundPath, const std::string& listPath,
                                    const std::string& probePath) {
  std::vector<Vector3> places;
  WithBattlefield(groundPath, listPath, probePath,
                  [&](Battlefield& field) { places = field.Places(); });
  return places;
}

}  // namespace datacheck
