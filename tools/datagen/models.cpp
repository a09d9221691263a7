// The tank (hull faces, wheels and tracks, turret with barrel) and the gun emplacement.
#include <cmath>

#include "datagen/content.h"

namespace datagen {
namespace {
constexpr double kPi = 3.14159265358979323846;

// Hull outline (model units).
constexpr double kHullHalfWidth = 1950;  // over the tracks
constexpr double kTrackInner = 1300;
constexpr double kHullRear = -2800;
constexpr double kDeckFront = 2300;
constexpr double kNose = 3100;
constexpr double kDeckY = 1800;
constexpr double kFenderY = 1150;
constexpr double kBellyY = 500;

// Track profile: a stadium in (z, y).
constexpr double kTrackHalfRun = 2350;
constexpr double kTrackRadius = 550;
constexpr double kTrackLength = 2 * (kTrackHalfRun + kTrackRadius);

UvMap Planar(Vec3 s, Vec3 t, double scale) {
  UvMap uv;
  uv.sAxis = s, uv.tAxis = t, uv.scale = scale;
  return uv;
}

std::vector<Vec3> Ring(double y, double radius, int sides, double phase) {
  std::vector<Vec3> ring;
  for (int i = 0; i < sides; ++i) {
    double a = phase + 2 * kPi * i / sides;
    ring.push_back({radius * std::sin(a), y, radius * std::cos(a)});
  }
  return ring;
}

std::vector<Vec3> Outline(const std::vector<std::pair<double, double>>& xz, double y) {
  std::vector<Vec3> out;
  for (auto [x, z] : xz) out.push_back({x, y, z});
  return out;
}

// A smooth tube along +z with a flat cap at its far end.
void AddTube(StripModel& model, double radius, double z0, double z1, int sides) {
  std::vector<Vertex> near, far;
  for (int i = 0; i <= sides; ++i) {
    double a = 2 * kPi * i / sides;
    Vec3 n{std::sin(a), std::cos(a), 0};
    double s = static_cast<double>(i) / sides;
    near.push_back(MakeVertex({radius * n.x, radius * n.y, z0}, n, s, z0 / 1500));
    far.push_back(MakeVertex({radius * n.x, radius * n.y, z1}, n, s, z1 / 1500));
  }
  model.AddBand(near, far, false);
  std::vector<Vec3> cap;
  for (int i = 0; i < sides; ++i) {
    double a = 2 * kPi * i / sides;
    cap.push_back({radius * std::sin(a), radius * std::cos(a), z1});
  }
  model.AddPolygon(cap, {0, 0, 1}, Planar({1, 0, 0}, {0, 1, 0}, 600));
}

// A flat-sided collar round the barrel (muzzle brake, mantlet ring).
void AddCollar(StripModel& model, double radius, double z0, double z1, int sides) {
  std::vector<Vec3> a, b;
  for (int i = 0; i < sides; ++i) {
    double t = 2 * kPi * (i + 0.5) / sides;
    a.push_back({radius * std::sin(t), radius * std::cos(t), z0});
    b.push_back({radius * std::sin(t), radius * std::cos(t), z1});
  }
  // Faceted about the z axis: reuse the prism helper in a rotated frame.
  for (int i = 0; i < sides; ++i) {
    int j = (i + 1) % sides;
    Vec3 mid = (a[i] + a[j]) * 0.5;
    model.AddPolygon({a[i], a[j], b[j], b[i]}, {mid.x, mid.y, 0},
                     Planar({0, 0, 1}, Normalized({mid.y, -mid.x, 0}), 800));
  }
  model.AddPolygon(b, {0, 0, 1}, Planar({1, 0, 0}, {0, 1, 0}, 800));
  model.AddPolygon(a, {0, 0, -1}, Planar({1, 0, 0}, {0, 1, 0}, 800));
}

// Points round the track's stadium, rear-bottom first, with outward normals.
void TrackProfile(std::vector<std::pair<double, double>>& zy,
                  std::vector<std::pair<double, double>>& normal) {
  constexpr int kArc = 8;
  auto arc = [&](double cz, double from, double to) {
    for (int i = 0; i <= kArc; ++i) {
      double a = from + (to - from) * i / kArc;
      zy.push_back({cz + kTrackRadius * std::sin(a), kTrackRadius - kTrackRadius * std::cos(a)});
      normal.push_back({std::sin(a), -std::cos(a)});
    }
  };
  arc(kTrackHalfRun, 0, kPi);         // bottom run ends here; front wheel arc up to the top
  arc(-kTrackHalfRun, kPi, 2 * kPi);  // top run back to the rear, rear arc down
  zy.push_back(zy.front());           // and the bottom run forward again
  normal.push_back(normal.front());
}

}  // namespace

StripModel BuildTankTurret() {
  StripModel model;
  model.BeginStrip();  // 0: the turret
  UvMap camo = Planar({1, 0, 0}, {0, 0, 1}, 4000);
  auto bottom = Outline(
      {{-1500, -1900}, {1500, -1900}, {1700, -300}, {1200, 1500}, {-1200, 1500}, {-1700, -300}},
      -200);
  auto top = Outline(
      {{-1250, -1700}, {1250, -1700}, {1400, -300}, {950, 1150}, {-950, 1150}, {-1400, -300}},
      1000);
  model.AddFacetedSides(bottom, top, {0, 0, 0}, camo);
  model.AddPolygon(top, {0, 1, 0}, camo);
  // Mantlet round the barrel's root, and the commander's cupola.
  model.AddBox({-560, 300, 1100}, {560, 1200, 1750}, camo);
  auto cupola = [](double y, double radius) {
    auto ring = Ring(y, radius, 8, kPi / 8);
    for (Vec3& p : ring) p.x += 420, p.z -= 650;
    return ring;
  };
  model.AddFacetedSides(cupola(1000, 400), cupola(1350, 340), {420, 0, -650}, camo);
  model.AddPolygon(cupola(1350, 340), {0, 1, 0}, camo);

  model.BeginStrip();  // 1: the barrel, along +z from the pivot
  AddTube(model, 210, 1000, 5400, 10);
  AddCollar(model, 320, 5400, 6000, 8);
  return model;
}

namespace {
// A face pinned to the middle of one flat patch of the paint: one colour all over.
UvMap Patch(int patchX) {
  UvMap uv = Planar({1, 0, 0}, {0, 0, 1}, 1e12);
  uv.sOffset = (patchX + 1) / 256.0;
  uv.tOffset = 0.5;
  return uv;
}

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Times(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }

// What makes the front read as the front from any side: a light plate laid on the glacis,
// two lamps at its upper corners and a white chevron pointing forward, each a little
// proud of what it lies on. Nothing of it reaches beyond the hull's outline.
void AddHullFront(std::vector<MeshFace>& faces) {
  const Vec3 top{0, kDeckY, kDeckFront};
  const Vec3 down{0, kFenderY - kDeckY, kNose - kDeckFront};  // along the slope, to the nose
  const double slope = std::sqrt(down.y * down.y + down.z * down.z);
  const Vec3 out{0, down.z / slope, -down.y / slope};  // the glacis's outward normal
  // A point of the glacis: across in model units, along as a share of the slope, raised.
  auto at = [&](double across, double along, double lift) {
    return Add(Add(Add(top, {across, 0, 0}), Times(down, along)), Times(out, lift));
  };
  const double pw = kHullHalfWidth - 150;
  faces.push_back(MakeQuadFace("front plate", at(-pw, 0.08, 25), at(pw, 0.08, 25), at(pw, 0.95, 25),
                               at(-pw, 0.95, 25), out, Patch(kPlatePatchX)));
  for (int sideSign : {-1, 1}) {
    const double x = sideSign * 1350.0;
    faces.push_back(MakeQuadFace(sideSign < 0 ? "right lamp" : "left lamp", at(x - 230, 0.14, 60),
                                 at(x + 230, 0.14, 60), at(x + 230, 0.42, 60),
                                 at(x - 230, 0.42, 60), out, Patch(kLampPatchX)));
    // The chevron's arm on this side, from the plate's middle at the nose up and outwards.
    const double inner = sideSign * 60.0, outer = sideSign * 760.0;
    faces.push_back(MakeQuadFace(sideSign < 0 ? "right chevron arm" : "left chevron arm",
                                 at(inner, 0.88, 45), at(inner + sideSign * 260.0, 0.88, 45),
                                 at(outer + sideSign * 260.0, 0.38, 45), at(outer, 0.38, 45), out,
                                 Patch(kMarkPatchX)));
  }
}
}  // namespace

std::vector<MeshFace> BuildTankHull() {
  const double w = kHullHalfWidth;
  UvMap top = Planar({1, 0, 0}, {0, 0, 1}, 4000);
  UvMap side = Planar({0, 0, 1}, {0, 1, 0}, 4000);
  UvMap across = Planar({1, 0, 0}, {0, 1, 0}, 4000);
  std::vector<MeshFace> faces;
  // First: the heads-up text of the next frame takes its colour from the texture point of
  // the last face drawn, which stays the engine deck's.
  AddHullFront(faces);
  faces.push_back(MakeQuadFace("deck", {-w, kDeckY, kHullRear}, {w, kDeckY, kHullRear},
                               {w, kDeckY, kDeckFront}, {-w, kDeckY, kDeckFront}, {0, 1, 0}, top));
  faces.push_back(MakeQuadFace("glacis", {-w, kDeckY, kDeckFront}, {w, kDeckY, kDeckFront},
                               {w, kFenderY, kNose}, {-w, kFenderY, kNose}, {0, 1, 1}, top));
  faces.push_back(MakeQuadFace("nose", {-kTrackInner, kFenderY, kNose},
                               {kTrackInner, kFenderY, kNose}, {kTrackInner, kBellyY, 2500},
                               {-kTrackInner, kBellyY, 2500}, {0, -0.6, 1}, across));
  faces.push_back(MakeQuadFace("rear", {-w, kFenderY, kHullRear}, {w, kFenderY, kHullRear},
                               {w, kDeckY, kHullRear}, {-w, kDeckY, kHullRear}, {0, 0, -1},
                               across));
  faces.push_back(MakeQuadFace("rear lower", {-kTrackInner, kBellyY, kHullRear + 300},
                               {kTrackInner, kBellyY, kHullRear + 300},
                               {kTrackInner, kFenderY, kHullRear},
                               {-kTrackInner, kFenderY, kHullRear}, {0, -0.4, -1}, across));
  for (int sideSign : {-1, 1}) {
    double x = sideSign * w;
    faces.push_back(MakeQuadFace(sideSign < 0 ? "right side" : "left side",
                                 {x, kFenderY, kHullRear}, {x, kFenderY, kNose},
                                 {x, kDeckY, kDeckFront}, {x, kDeckY, kHullRear},
                                 {static_cast<double>(sideSign), 0, 0}, side));
  }
  // Engine deck: a low box on the rear deck.
  const double ex = 1100, ez0 = -2500, ez1 = -1300, ey = kDeckY + 180;
  faces.push_back(MakeQuadFace("engine deck", {-ex, ey, ez0}, {ex, ey, ez0}, {ex, ey, ez1},
                               {-ex, ey, ez1}, {0, 1, 0}, top));
  faces.push_back(MakeQuadFace("engine front", {-ex, kDeckY, ez1}, {ex, kDeckY, ez1}, {ex, ey, ez1},
                               {-ex, ey, ez1}, {0, 0, 1}, across));
  faces.push_back(MakeQuadFace("engine rear", {-ex, kDeckY, ez0}, {ex, kDeckY, ez0}, {ex, ey, ez0},
                               {-ex, ey, ez0}, {0, 0, -1}, across));
  for (int sideSign : {-1, 1}) {
    double x = sideSign * ex;
    faces.push_back(MakeQuadFace("engine side", {x, kDeckY, ez0}, {x, kDeckY, ez1}, {x, ey, ez1},
                                 {x, ey, ez0}, {static_cast<double>(sideSign), 0, 0}, side));
  }
  return faces;
}

MeshFace BuildTankProbe() {
  // The probe corners at the hull's corners. The face looks down, so when the game draws
  // it at the wall-test height it is culled from the cameras above.
  const double w = kHullHalfWidth;
  return MakeQuadFace("probe corners", {-w, 0, kHullRear}, {w, 0, kHullRear}, {w, 0, kNose},
                      {-w, 0, kNose}, {0, -1, 0}, Planar({1, 0, 0}, {0, 0, 1}, 4000));
}

StripModel BuildTankWheels() {
  std::vector<std::pair<double, double>> zy, nzy;
  TrackProfile(zy, nzy);
  StripModel model;
  for (int sideSign : {1, -1}) {
    double outer = sideSign * kHullHalfWidth, inner = sideSign * kTrackInner;
    // The tread: texture rows 0 .. 1/4 across the track, repeating along it.
    model.BeginStrip();
    std::vector<Vertex> a, b;
    double along = 0;
    for (size_t i = 0; i < zy.size(); ++i) {
      if (i > 0) {
        double dz = zy[i].first - zy[i - 1].first, dy = zy[i].second - zy[i - 1].second;
        along += std::sqrt(dz * dz + dy * dy);
      }
      Vec3 n{0, nzy[i].second, nzy[i].first};
      double s = along / 2000;
      a.push_back(MakeVertex({outer, zy[i].second, zy[i].first}, n, s, 0.0));
      b.push_back(MakeVertex({inner, zy[i].second, zy[i].first}, n, s, 0.25));
    }
    model.AddBand(a, b, false);
    // Both sides of the running gear: the upper three quarters of the texture, once.
    for (double x : {outer, inner}) {
      model.BeginStrip();
      std::vector<Vec3> corners;
      for (auto [z, y] : zy) corners.push_back({x, y, z});
      corners.pop_back();  // the closing point repeats the first
      // s along the track once; t from 1/4 at the ground to 1 at the top of the track.
      UvMap sideUv =
          Planar({0, 0, 1}, {0, 0.75 * kTrackLength / (2 * kTrackRadius), 0}, kTrackLength);
      sideUv.sOffset = 0.5;
      sideUv.tOffset = 0.25;
      double facing = (x == outer) ? sideSign : -sideSign;
      model.AddPolygon(corners, {facing, 0, 0}, sideUv);
    }
  }
  return model;
}

StripModel BuildEmplacement() {
  StripModel model;
  model.BeginStrip();  // 0: the emplacement, from its foot 4000 below the origin
  UvMap camo = Planar({1, 0, 0}, {0, 0, 1}, 5000);
  model.AddFacetedSides(Ring(-4000, 3000, 8, kPi / 8), Ring(-2900, 2500, 8, kPi / 8), {0, 0, 0},
                        camo);
  model.AddPolygon(Ring(-2900, 2500, 8, kPi / 8), {0, 1, 0}, camo);
  model.AddFacetedSides(Ring(-2900, 1500, 8, kPi / 8), Ring(-600, 1500, 8, kPi / 8), {0, 0, 0},
                        camo);
  auto bottom = Outline(
      {{-1700, -1900}, {1700, -1900}, {1900, 300}, {1300, 1800}, {-1300, 1800}, {-1900, 300}},
      -600);
  auto top = Outline(
      {{-1400, -1600}, {1400, -1600}, {1500, 200}, {1000, 1400}, {-1000, 1400}, {-1500, 200}},
      2400);
  model.AddFacetedSides(bottom, top, {0, 0, 0}, camo);
  model.AddPolygon(top, {0, 1, 0}, camo);
  model.AddPolygon(bottom, {0, -1, 0}, camo);
  model.AddBox({-650, 850, 1300}, {650, 2150, 1950}, camo);

  model.BeginStrip();  // 1: the barrel, along +z from the pivot
  AddTube(model, 270, 1900, 6500, 10);
  AddCollar(model, 380, 6500, 7200, 8);
  return model;
}

}  // namespace datagen
