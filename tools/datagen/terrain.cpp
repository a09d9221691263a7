// The play and title grounds and their object lists.
#include <algorithm>
#include <cmath>
#include <string>

#include "datagen/content.h"

namespace datagen {
namespace {

// Floors sit this far above the base plane: at the far plane (100000) a 16-bit depth
// buffer with the near plane at 100 resolves about 1500 units of depth, and from an eye
// 5000 up a floor h above the plane is h * 100000 / 5000 nearer there; 150 keeps twice
// the margin that needs.
constexpr double kFloorY = 150;
constexpr double kTextureRepeat = 8000;  // world units per copy of the ground picture
constexpr double kFloorTile = 46000;
constexpr double kTopTile = 20000;
// Where the ground picture holds bare rock: s and t of its lower left corner, and its
// side, in texture coordinates (pixels 64 .. 128 from the picture's top left).
struct TextureSquare {
  double s, t, size;
};
constexpr TextureSquare kRockWindow{0.25, 0.5, 0.25};

std::string Name(const char* what, int n) { return std::string(what) + " " + std::to_string(n); }

class GroundBuilder {
 public:
  explicit GroundBuilder(std::vector<MeshFace>* faces) : faces_(faces) {}

  void Floor(double x0, double z0, double x1, double z1) {
    Tiles("floor", x0, z0, x1, z1, kFloorY, kFloorTile);
  }

  // A raised block: its top and four walls facing out. Each wall is cut into pieces no
  // longer than the block is high, so that each face's bounding sphere stays close to the
  // face (the shell test trusts the sphere alone).
  void Block(const char* label, double cx, double cz, double sx, double sz, double height) {
    double x0 = cx - sx / 2, x1 = cx + sx / 2, z0 = cz - sz / 2, z1 = cz + sz / 2;
    Tiles(label, x0, z0, x1, z1, height, kTopTile);
    Wall(label, {x0, 0, z0}, {x1, 0, z0}, height, {0, 0, -1});
    Wall(label, {x1, 0, z1}, {x0, 0, z1}, height, {0, 0, 1});
    Wall(label, {x0, 0, z1}, {x0, 0, z0}, height, {-1, 0, 0});
    Wall(label, {x1, 0, z0}, {x1, 0, z1}, height, {1, 0, 0});
  }

  // The walls round a field, facing in.
  void Boundary(double x0, double z0, double x1, double z1, double height) {
    Wall("boundary", {x0, 0, z0}, {x1, 0, z0}, height, {0, 0, 1});
    Wall("boundary", {x1, 0, z1}, {x0, 0, z1}, height, {0, 0, -1});
    Wall("boundary", {x0, 0, z1}, {x0, 0, z0}, height, {1, 0, 0});
    Wall("boundary", {x1, 0, z0}, {x1, 0, z1}, height, {-1, 0, 0});
  }

 private:
  void Tiles(const char* label, double x0, double z0, double x1, double z1, double y, double tile) {
    int nx = std::max(1, static_cast<int>(std::ceil((x1 - x0) / tile)));
    int nz = std::max(1, static_cast<int>(std::ceil((z1 - z0) / tile)));
    UvMap uv;
    uv.sAxis = {1, 0, 0}, uv.tAxis = {0, 0, 1}, uv.scale = kTextureRepeat;
    for (int i = 0; i < nx; ++i) {
      for (int k = 0; k < nz; ++k) {
        double ax = x0 + (x1 - x0) * i / nx, bx = x0 + (x1 - x0) * (i + 1) / nx;
        double az = z0 + (z1 - z0) * k / nz, bz = z0 + (z1 - z0) * (k + 1) / nz;
        faces_->push_back(MakeQuadFace(Name(label, ++count_), {ax, y, az}, {bx, y, az}, {bx, y, bz},
                                       {ax, y, bz}, {0, 1, 0}, uv));
      }
    }
  }

  void Wall(const char* label, Vec3 from, Vec3 to, double height, Vec3 facing) {
    Vec3 run = to - from;
    double length = std::sqrt(Dot(run, run));
    int pieces = std::max(1, static_cast<int>(std::ceil(length / std::max(height, 2500.0))));
    Vec3 along = Normalized(run);
    double piece = length / pieces;
    for (int i = 0; i < pieces; ++i) {
      Vec3 a = from + run * (static_cast<double>(i) / pieces);
      Vec3 b = from + run * (static_cast<double>(i + 1) / pieces);
      Vec3 up{0, height, 0};
      // Every piece shows the ground picture's square of bare rock, upright.
      UvMap uv;
      uv.sAxis = along * (kRockWindow.size / piece);
      uv.sOffset = kRockWindow.s - Dot(a, along) * kRockWindow.size / piece;
      uv.tAxis = {0, kRockWindow.size / height, 0};
      uv.tOffset = kRockWindow.t;
      faces_->push_back(MakeQuadFace(Name(label, ++count_), a, b, b + up, a + up, facing, uv));
    }
  }

  std::vector<MeshFace>* faces_;
  int count_ = 0;
};

// The battlefield: a walled square split by a long ridge into a western and an eastern
// lane joined at the northern end. The route meets a lone tank first, then a turret, a
// pair of tanks, and last a turret with two tanks. Groups sit far enough apart along the
// route (and across the ridge) that, as enemies act only within 100000 of the player,
// they wake one group at a time; cover stands on every approach, because a turret hits
// a tank that drives straight at it with every shot.
constexpr double kFieldMin = 20000, kFieldMax = 480000;
constexpr double kPlatformHeight = 2500;
struct Placed {
  double x, z;
};
constexpr Placed kPlayerStart{135000, 50000};
constexpr Placed kPlatforms[] = {{110000, 390000}, {370000, 70000}};

}  // namespace

std::vector<MeshFace> BuildPlayGround() {
  std::vector<MeshFace> faces;
  GroundBuilder ground(&faces);
  ground.Floor(kFieldMin, kFieldMin, kFieldMax, kFieldMax);
  ground.Boundary(kFieldMin, kFieldMin, kFieldMax, kFieldMax, 6000);
  ground.Block("ridge", 250000, 190000, 20000, 340000, 4000);
  for (const Placed& p : kPlatforms) {
    ground.Block("platform", p.x, p.z, 14000, 14000, kPlatformHeight);
  }
  struct Cover {
    double x, z, sx, sz, height;
  };
  const Cover cover[] = {
      // West lane: the lone tank's ground, then the approach to the first turret.
      {105000, 125000, 16000, 5000, 3000},
      {170000, 150000, 6000, 14000, 3000},
      {90000, 215000, 12000, 12000, 5000},
      {185000, 250000, 20000, 5000, 3000},
      {120000, 330000, 22000, 4000, 4000},
      {165000, 355000, 6000, 16000, 4000},
      {70000, 345000, 10000, 10000, 5000},
      // The gap at the north end, round a pillar.
      {250000, 430000, 10000, 10000, 5000},
      // East lane: the pair's ground, then cover on the way to the last turret.
      {330000, 360000, 16000, 6000, 3000},
      {420000, 290000, 6000, 16000, 3000},
      {320000, 210000, 12000, 12000, 5000},
      {370000, 205000, 14000, 4000, 4000},
      {445000, 200000, 4000, 12000, 3000},
      {400000, 160000, 22000, 4000, 4000},
      {335000, 125000, 6000, 14000, 4000},
      {440000, 440000, 10000, 10000, 3000},
  };
  for (const Cover& c : cover) ground.Block("cover", c.x, c.z, c.sx, c.sz, c.height);
  return faces;
}

std::vector<ListEntry> BuildPlayList() {
  return {
      {"player", 0, kPlayerStart.x, 0, kPlayerStart.z},
      {"lone tank", 1, 135000, 0, 200000},
      {"first turret", 2, kPlatforms[0].x, kPlatformHeight, kPlatforms[0].z},
      {"north-east pair, west", 1, 370000, 0, 420000},
      {"north-east pair, east", 1, 430000, 0, 385000},
      {"last turret", 2, kPlatforms[1].x, kPlatformHeight, kPlatforms[1].z},
      {"last pair, west", 1, 350000, 0, 105000},
      {"last pair, east", 1, 420000, 0, 105000},
  };
}

// The title scene: the tank on open ground with a few mesas round it for the orbiting
// camera to pass in front of.
constexpr Placed kShowcase{250000, 250000};

std::vector<MeshFace> BuildTitleGround() {
  std::vector<MeshFace> faces;
  GroundBuilder ground(&faces);
  ground.Floor(kShowcase.x - 120000, kShowcase.z - 120000, kShowcase.x + 120000,
               kShowcase.z + 120000);
  struct Mesa {
    double dx, dz, sx, sz, height;
  };
  const Mesa mesas[] = {
      {45000, 10000, 12000, 20000, 9000},   {20000, 55000, 30000, 10000, 5000},
      {-40000, 35000, 16000, 16000, 12000}, {-55000, -20000, 10000, 30000, 6000},
      {-10000, -50000, 24000, 12000, 8000}, {40000, -45000, 14000, 14000, 4000},
  };
  for (const Mesa& m : mesas) {
    ground.Block("mesa", kShowcase.x + m.dx, kShowcase.z + m.dz, m.sx, m.sz, m.height);
  }
  return faces;
}

std::vector<ListEntry> BuildTitleList() {
  return {{"showcase tank", 0, kShowcase.x, 0, kShowcase.z}};
}

}  // namespace datagen
