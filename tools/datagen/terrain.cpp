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
  // longer than `piece` (by default, than the block is high), so that each face's bounding
  // sphere stays close to the face (the shell test trusts the sphere alone).
  void Block(const char* label, double cx, double cz, double sx, double sz, double height,
             double piece = 0) {
    double x0 = cx - sx / 2, x1 = cx + sx / 2, z0 = cz - sz / 2, z1 = cz + sz / 2;
    Tiles(label, x0, z0, x1, z1, height, kTopTile);
    WallPieces(label, {x0, 0, z0}, {x1, 0, z0}, height, {0, 0, -1}, piece);
    WallPieces(label, {x1, 0, z1}, {x0, 0, z1}, height, {0, 0, 1}, piece);
    WallPieces(label, {x0, 0, z1}, {x0, 0, z0}, height, {-1, 0, 0}, piece);
    WallPieces(label, {x1, 0, z0}, {x1, 0, z1}, height, {1, 0, 0}, piece);
  }

  // A flat top over a rectangle.
  void Top(const char* label, double x0, double z0, double x1, double z1, double y) {
    Tiles(label, x0, z0, x1, z1, y, kTopTile);
  }

  void Wall(const char* label, Vec3 from, Vec3 to, double height, Vec3 facing) {
    WallPieces(label, from, to, height, facing);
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

  void WallPieces(const char* label, Vec3 from, Vec3 to, double height, Vec3 facing,
                  double longest = 0) {
    Vec3 run = to - from;
    double length = std::sqrt(Dot(run, run));
    if (longest <= 0) longest = std::max(height, 2500.0);
    int pieces = std::max(1, static_cast<int>(std::ceil(length / longest)));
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

// The battlefield: a corridor that winds north in three arms through raised ground (a
// plinth too high to drive onto), with tall ridges between the arms. Rules the layout
// keeps, and the checker holds it to:
// - every wall a tank can reach stays below the orbiting camera's view of the highlighted
//   menu item, so a game over never hides "start"; the ridges, which are taller, stand
//   at least one orbit radius back from the corridor;
// - a line of fire longer than an enemy's view range always crosses a ridge, so nothing
//   can be hit before it is seen;
// - the groups come one after the other along the corridor, each a short drive from the
//   last and in sight from it, with low cover to fight from.
constexpr double kPlinthHeight = 2500;  // stops the tanks' probe; below the menu's rays
constexpr double kRidgeHeight = 9000;   // above every line of fire
// Cover wall pieces are short: the shell test trusts a face's bounding sphere alone, and
// small spheres keep a shot past the block's side from meeting its walls.
constexpr double kCoverHeight = 2500;
constexpr double kCoverPiece = 500;
constexpr double kCell = 5000;  // the layout's grid
struct Placed {
  double x, z;
};
struct Rect {
  double x0, z0, x1, z1;
};
// The plinth covers this region; the corridor is cut out of it and the ridges stand on it.
constexpr Rect kRegion{130000, 20000, 350000, 300000};
// The corridor, in the order it is driven: a stub north from the start, then east along
// the first arm, north, west along the second arm, north, east along the third.
constexpr Rect kCorridor[] = {
    {190000, 40000, 210000, 90000},    // start
    {190000, 70000, 290000, 90000},    // first arm, east
    {270000, 70000, 290000, 170000},   // north
    {190000, 150000, 290000, 170000},  // second arm, west
    {190000, 150000, 210000, 250000},  // north
    {190000, 230000, 290000, 250000},  // third arm, east
};
// Ridges between the arms, an orbit radius (15000) clear of the corridor.
constexpr Rect kRidges[] = {
    {130000, 105000, 255000, 135000},
    {225000, 185000, 350000, 215000},
};
struct Cover {
  double x, z, sx, sz;
};
// Low blocks against the corridor's walls, each leaving most of its width free.
const Cover kCover[] = {
    {232000, 74000, 4000, 8000},                                 // before the lone tank
    {274000, 120000, 8000, 4000},                                // below the first bend
    {262000, 154000, 4000, 8000},                                // the pair of the second arm
    {218000, 166000, 4000, 8000}, {194000, 198500, 8000, 4000},  // below the second bend
    {218000, 234000, 4000, 8000},                                // the third arm
    {262000, 246000, 4000, 8000},
};
constexpr Placed kPlayerStart{200000, 48000};
// The corridor's middle line, driven: from just ahead of the start through the middle of
// every bend to the far end of the third arm, where the last group stands.
constexpr Placed kRoute[] = {{200000, 50000},  {200000, 80000},  {280000, 80000}, {280000, 160000},
                             {200000, 160000}, {200000, 240000}, {285000, 240000}};

enum CellKind { kOpen = 0, kPlinth = 1, kRidge = 2 };

double CellHeight(int kind) {
  return kind == kRidge ? kRidgeHeight : kind == kPlinth ? kPlinthHeight : 0;
}

// The region's cells: open where the corridor runs, ridge under a ridge, plinth elsewhere.
class LayoutGrid {
 public:
  LayoutGrid() {
    nx_ = static_cast<int>((kRegion.x1 - kRegion.x0) / kCell);
    nz_ = static_cast<int>((kRegion.z1 - kRegion.z0) / kCell);
    cells_.assign(static_cast<size_t>(nx_ * nz_), kPlinth);
    for (const Rect& r : kRidges) Paint(r, kRidge);
    for (const Rect& r : kCorridor) Paint(r, kOpen);
  }
  int nx() const { return nx_; }
  int nz() const { return nz_; }
  // Outside the region counts as open ground.
  int At(int i, int k) const {
    if (i < 0 || k < 0 || i >= nx_ || k >= nz_) return kOpen;
    return cells_[static_cast<size_t>(k * nx_ + i)];
  }
  double X(int i) const { return kRegion.x0 + i * kCell; }
  double Z(int k) const { return kRegion.z0 + k * kCell; }

  // Greedy rectangles of one kind of cell: run along x, then grow along z.
  std::vector<Rect> Rectangles(int kind) const {
    std::vector<bool> used(cells_.size(), false);
    std::vector<Rect> out;
    for (int k = 0; k < nz_; ++k) {
      for (int i = 0; i < nx_; ++i) {
        if (At(i, k) != kind || used[static_cast<size_t>(k * nx_ + i)]) continue;
        int i1 = i;
        while (i1 + 1 < nx_ && At(i1 + 1, k) == kind &&
               !used[static_cast<size_t>(k * nx_ + i1 + 1)])
          ++i1;
        int k1 = k;
        for (;;) {
          bool whole = k1 + 1 < nz_;
          for (int j = i; whole && j <= i1; ++j)
            whole = At(j, k1 + 1) == kind && !used[static_cast<size_t>((k1 + 1) * nx_ + j)];
          if (!whole) break;
          ++k1;
        }
        for (int kk = k; kk <= k1; ++kk)
          for (int j = i; j <= i1; ++j) used[static_cast<size_t>(kk * nx_ + j)] = true;
        out.push_back({X(i), Z(k), X(i1 + 1), Z(k1 + 1)});
      }
    }
    return out;
  }

 private:
  void Paint(const Rect& r, int kind) {
    for (int k = 0; k < nz_; ++k)
      for (int i = 0; i < nx_; ++i) {
        double cx = X(i) + kCell / 2, cz = Z(k) + kCell / 2;
        if (cx > r.x0 && cx < r.x1 && cz > r.z0 && cz < r.z1)
          cells_[static_cast<size_t>(k * nx_ + i)] = kind;
      }
  }
  int nx_, nz_;
  std::vector<int> cells_;
};

}  // namespace

std::vector<MeshFace> BuildPlayGround() {
  std::vector<MeshFace> faces;
  GroundBuilder ground(&faces);
  const LayoutGrid grid;
  ground.Floor(kRegion.x0 - 40000, kRegion.z0 - 15000, kRegion.x1 + 40000, kRegion.z1 + 40000);
  for (const Rect& r : grid.Rectangles(kPlinth))
    ground.Top("plinth", r.x0, r.z0, r.x1, r.z1, kPlinthHeight);
  for (const Rect& r : grid.Rectangles(kRidge))
    ground.Top("ridge", r.x0, r.z0, r.x1, r.z1, kRidgeHeight);
  // A wall wherever a cell stands higher than its neighbour, facing the lower side; runs
  // of equal edges along a grid line make one wall.
  auto edges = [&](bool alongX) {
    const int lines = alongX ? grid.nz() + 1 : grid.nx() + 1;
    const int cells = alongX ? grid.nx() : grid.nz();
    for (int line = 0; line < lines; ++line) {
      int runStart = 0, runKind = -1, runSide = 0;
      for (int c = 0; c <= cells; ++c) {
        int below = -1, above = -1;  // the cells on the two sides of this edge
        if (c < cells) {
          below = alongX ? grid.At(c, line - 1) : grid.At(line - 1, c);
          above = alongX ? grid.At(c, line) : grid.At(line, c);
        }
        const int side =
            c < cells && below != above ? (CellHeight(above) > CellHeight(below) ? -1 : 1) : 0;
        const int kind =
            side == 0 ? -1 : (side < 0 ? above : below) * 3 + (side < 0 ? below : above);
        if (kind != runKind || side != runSide) {
          if (runKind >= 0 && runSide != 0) {
            const int high = runKind / 3;
            const double a = (alongX ? grid.X(runStart) : grid.Z(runStart));
            const double b = (alongX ? grid.X(c) : grid.Z(c));
            const double at = alongX ? grid.Z(line) : grid.X(line);
            Vec3 from = alongX ? Vec3{a, 0, at} : Vec3{at, 0, a};
            Vec3 to = alongX ? Vec3{b, 0, at} : Vec3{at, 0, b};
            Vec3 facing = alongX ? Vec3{0, 0, static_cast<double>(runSide)}
                                 : Vec3{static_cast<double>(runSide), 0, 0};
            ground.Wall(high == kRidge ? "ridge" : "plinth", from, to, CellHeight(high), facing);
          }
          runStart = c, runKind = kind, runSide = side;
        }
      }
    }
  };
  edges(true);
  edges(false);
  for (const Cover& c : kCover)
    ground.Block("cover", c.x, c.z, c.sx, c.sz, kCoverHeight, kCoverPiece);
  return faces;
}

std::vector<ListEntry> BuildPlayList() {
  return {
      {"player", 0, kPlayerStart.x, 0, kPlayerStart.z},
      {"group 1: lone tank", 1, 250000, 0, 80000},
      {"group 2: tank at the first bend", 1, 280000, 0, 153000},
      {"group 3: tank in the second arm", 1, 240000, 0, 160000},
      {"group 4: tank at the second bend", 1, 202000, 0, 220500},
      {"group 5: tank in the third arm", 1, 240000, 0, 240000},
      {"group 6: last turret", 2, 282000, 0, 242000},
  };
}

std::vector<RoutePoint> BuildPlayRoute() {
  std::vector<RoutePoint> route;
  for (const Placed& p : kRoute) route.push_back({p.x, p.z});
  return route;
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
