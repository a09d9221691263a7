/*
 * Checks the game's data files on disk against the shapes, formats and limits that drawing,
 * driving and sound depend on, writes a line for each fault and counts them. CheckDataTree drives
 * the run: it first looks for the required files, then hands those present to the checker for
 * their kind. A checker loads its file, tests it under a Report naming that file, frees what it
 * loaded and returns its count. The battlefield's layout rules are tried last, and only while the
 * sum is still zero.
 */
#include "datacheck/data_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "assets/mesh_files.h"
#include "datacheck/battle_check.h"
#include "datacheck/report.h"
#include "world/object_list.h"
#include "assets/textures.h"
#include "sound/wave_file.h"
#include "world/turret.h"

namespace datacheck {
namespace {

// The game's numbers these checks hold the data to.
constexpr double kProbeHeight = 2000;    // the collision box corners ride this high
// Two checks share this band: CheckProbe keeps the box corners between 1500 and 2500, and
// CheckFace makes upright ground walls span that same range. Changing it moves both together.
constexpr double kProbeBand = 500;       // ... give or take this much
constexpr double kFloorClearance = 100;  // an up-facing ground face lower than this
                                         // fights the base plane for depth
constexpr double kBasePlaneSize = 500000;
constexpr double kPi = 3.14159265358979323846;

// Doubles hold the floats from the files, so the arithmetic here adds almost no rounding of its
// own and Slack need only cover that of the stored values.
struct V3 {
  double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 PositionOf(const MeshVertex& v) { return {v.x, v.y, v.z}; }
V3 NormalOf(const MeshVertex& v) { return {v.nx, v.ny, v.nz}; }
V3 FromArray(const float* a) { return {a[0], a[1], a[2]}; }

// The larger leg plus half the smaller, first on the ground and then with the height. It never
// falls short of the true distance: legs of 3 and 4 give 7 - 1.5 = 5.5, not 5.
double ApproxDistance(V3 a, V3 b) {
  double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y), dz = std::fabs(a.z - b.z);
  double h = dx + dz - std::fmin(dx, dz) / 2;
  return h + dy - std::fmin(h, dy) / 2;
}

// Brings a heading into -719 .. 720, with 1440 units to a full turn: 1000 becomes -440 and -720
// becomes 720. Wrapping a difference gives the short way round, so 719 and -719 are 2 apart, not
// 1438.
int Wrap(int a) {
  a %= 1440;
  if (a > 720) a -= 1440;
  if (a <= -720) a += 1440;
  return a;
}

// Keeps six significant digits, so large values are shortened in messages: 1234567 prints as
// 1.23457e+06.
std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

// Tests by opening for reading, so a file that is there but cannot be opened counts as missing
// too.
bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Rounding slack for a value computed from numbers of this size read as floats: a few
// float steps of the largest of them.
double Slack(double scale) { return 4e-6 * std::fmax(1.0, scale); }

// Tests one face's plane, outline, edge planes, radius and headings, and for ground its heights
// too. Most tests carry on after a fault, so one wrong value, such as a bad normal, can give
// several lines. The caller must pass a perFace no larger than the number of vertices the face
// holds.
void CheckFace(const Face& face, int perFace, bool isGround, const std::string& where,
               Report& report) {
  if (perFace < 4 || !face.vertices) {
    report.Fault(where, "has " + std::to_string(perFace) + " vertices; a drawn face needs four");
    return;
  }
  const int n = perFace;
  std::vector<V3> p;
  // The tolerance grows with the largest number that goes into the plane sums. A coordinate of
  // 500000 allows 2 units; a face within one unit of the origin gets the minimum, 4e-6.
  double scale = std::fabs(face.planeOffset);
  for (int k = 0; k < n; ++k) {
    p.push_back(PositionOf(face.vertices[k]));
    scale = std::fmax(
        scale, std::fmax(std::fabs(p[k].x), std::fmax(std::fabs(p[k].y), std::fabs(p[k].z))));
  }
  const double slack = Slack(scale);
  V3 normal = FromArray(face.normal);
  // The plane and edge tests below read dot products as distances, which holds only for normals of
  // length 1.
  if (std::fabs(Length(normal) - 1) > 1e-3) {
    report.Fault(where, "normal has length " + Num(Length(normal)) + ", not 1");
  }
  for (int k = 0; k < n; ++k) {
    // The signed distance from the plane, zero for a point on it: a floor at height 300 with
    // normal (0, 1, 0) needs a planeOffset of -300.
    double off = Dot(normal, p[k]) + face.planeOffset;
    if (std::fabs(off) > slack) {
      report.Fault(where,
                   "vertex " + std::to_string(k) + " lies " + Num(off) + " off the face's plane");
    }
  }
  // Newell's normal of the outline: the vertices must run counter-clockwise seen from
  // the front, or the face is culled when seen from where it faces.
  V3 newell{0, 0, 0};
  for (int k = 0; k < n; ++k) {
    // Summed over all sides, this gives a vector along the outline's own normal, twice the area
    // long. The square (0,0,0), (0,0,1), (1,0,1), (1,0,0) sums to y = 2, so it faces up.
    V3 a = p[k], b = p[(k + 1) % n];
    newell.x += (a.y - b.y) * (a.z + b.z);
    newell.y += (a.z - b.z) * (a.x + b.x);
    newell.z += (a.x - b.x) * (a.y + b.y);
  }
  // Zero is refused as well, which catches an outline without area.
  if (Dot(newell, normal) <= 0) {
    report.Fault(where, "vertices run clockwise seen from the front: the face is culled");
  }

  // The mean of the corners lies inside a convex face, so it shows which side of each edge plane
  // is the inner one.
  V3 centroid{0, 0, 0};
  for (const V3& q : p)
    centroid = {centroid.x + q.x / n, centroid.y + q.y / n, centroid.z + q.z / n};
  std::vector<bool> covered(n, false);
  // A face has four edge planes however many vertices it has. They may come in any order, since
  // each is matched to a side by position, not by index.
  for (int e = 0; e < 4; ++e) {
    const EdgePlane& edge = face.edges[e];
    V3 en = FromArray(edge.normal);
    std::string name = "edge plane " + std::to_string(e);
    if (std::fabs(Length(en) - 1) > 1e-3) {
      report.Fault(where, name + " normal has length " + Num(Length(en)) + ", not 1");
      // Without unit length the values below would not be distances. The plane is passed over and
      // covers no side, so its side may be reported below as well.
      continue;
    }
    if (std::fabs(Dot(en, normal)) > 1e-3) {
      report.Fault(where, name + " does not stand upright on the face");
    }
    // An edge plane is positive towards the inside. One turned outward would put the corners
    // outside one by one, so it is reported once and left.
    if (Dot(en, centroid) + edge.offset <= 0) {
      report.Fault(where, name + " faces outward");
      continue;
    }
    std::vector<double> value;
    for (const V3& q : p) value.push_back(Dot(en, q) + edge.offset);
    bool contains = false;
    for (int k = 0; k < n; ++k) {
      int j = (k + 1) % n;
      // The plane runs along side k when both ends of that side lie in it; touching a single
      // corner is not enough.
      if (std::fabs(value[k]) <= slack && std::fabs(value[j]) <= slack) {
        contains = true;
        covered[k] = true;
      }
    }
    for (int k = 0; k < n; ++k) {
      // No corner may lie behind an edge plane, or the four planes together would cut off part of
      // the face.
      if (value[k] < -slack) {
        report.Fault(
            where, name + " leaves vertex " + std::to_string(k) + " outside by " + Num(-value[k]));
      }
    }
    if (!contains) report.Fault(where, name + " runs along no side of the face");
  }
  // Two planes on the same side leave another side bare, which shows up here. Only the first four
  // sides are asked for, as there are only four planes to cover them.
  for (int k = 0; k < 4 && k < n; ++k) {
    if (!covered[k]) {
      report.Fault(where, "side " + std::to_string(k) + "-" + std::to_string((k + 1) % n) +
                              " has no edge plane");
    }
  }

  V3 centre = FromArray(face.centre);
  for (int k = 0; k < n; ++k) {
    // The radius is held to the approximate distance, not the true one. A corner 3 along x and 4
    // along z from the centre needs a radius of 5.5, and 5 is reported.
    double d = ApproxDistance(centre, p[k]);
    if (d > face.radius + slack) {
      report.Fault(where, "radius " + Num(face.radius) + " does not reach vertex " +
                              std::to_string(k) + " (distance " + Num(d) + ")");
    }
  }

  double horizontal = std::hypot(normal.x, normal.z);
  // A level face points nowhere along the ground, so it has no heading to compare; its heading
  // fields go unchecked.
  if (horizontal > 0.01) {
    // The heading that runs against the normal, counted from +z towards +x with 720 units to half
    // a turn. A wall with normal (1, 0, 0) is driven into along -x: atan2(-1, 0) is -90 degrees,
    // or -360 units.
    int expected =
        Wrap(static_cast<int>(std::lround(std::atan2(-normal.x, -normal.z) * 720 / kPi)));
    // Two units, half a degree, are allowed for rounding, and the wrap lets 720 match -719.
    auto near = [](int a, int b) { return std::abs(Wrap(a - b)) <= 2; };
    if (!near(face.wallHeading, expected)) {
      report.Fault(where, "wall heading " + std::to_string(face.wallHeading) +
                              " does not drive into the face (expected " +
                              std::to_string(expected) + ")");
    } else {
      // The slide headings are tested only once the wall heading is right. A quarter turn is 360
      // units, so an expected -360 gives 0 here and -720 below, which the wrap treats the same as
      // 720.
      if (!near(face.slideHeadingPlus, expected + 360)) {
        report.Fault(where, "slide heading plus " + std::to_string(face.slideHeadingPlus) +
                                " is not a quarter turn left of the wall heading");
      }
      if (!near(face.slideHeadingMinus, expected - 360)) {
        report.Fault(where, "slide heading minus " + std::to_string(face.slideHeadingMinus) +
                                " is not a quarter turn right of the wall heading");
      }
    }
  }

  if (isGround) {
    double lowest = p[0].y, highest = p[0].y;
    for (const V3& q : p) lowest = std::fmin(lowest, q.y), highest = std::fmax(highest, q.y);
    // Only almost level faces that look up are tested, and by their lowest corner, as one low
    // corner is enough to come too near the plane.
    if (normal.y > 0.99 && lowest < kFloorClearance) {
      report.Fault(where, "floor at height " + Num(lowest) +
                              " is too close to the base plane (depth fighting)");
    }
    // An upright wall must start at 1500 or lower and end at 2500 or higher. One from 1600 to 3000
    // fails at its foot. Slopes between the two limits of 0.99 meet neither height test.
    if (horizontal > 0.99 &&
        (lowest > kProbeHeight - kProbeBand || highest < kProbeHeight + kProbeBand)) {
      report.Fault(where, "wall from " + Num(lowest) + " to " + Num(highest) +
                              " does not reach across the tanks' probe height");
    }
  }
}

// Counts faults of one kind and reports them as one line: the first case and how many.
class Tally {
 public:
  // Only the first case keeps its place and detail; later ones just raise the count.
  void Add(const std::string& where, const std::string& detail = "") {
    if (count_++ == 0) where_ = where, detail_ = detail;
  }
  // The word class is needed in the parameter: inside Tally the name Report means this method and
  // hides the type. The detail is put straight before the text, so callers bring their own space:
  // three bad indices, the first 900, read "900 lies outside ... (and 2 more)".
  void Report(class Report& report, const std::string& what) const {
    if (count_ == 0) return;
    std::string more = count_ > 1 ? " (and " + std::to_string(count_ - 1) + " more)" : "";
    report.Fault(where_, detail_ + what + more);
  }

 private:
  int count_ = 0;
  std::string where_, detail_;
};

// A strip model: its vertex file, its order file, and the element files of the strips the
// game draws (`elementFile` names the element file of strip i).
struct StripModelFiles {
  // The names are joined to dir as they stand, so dir must end in a slash.
  std::string dir, vertexFile, orderFile;
  std::string (*elementFile)(int strip);
  int drawnStrips;  // how many strips the game fills; -1: every strip the order file lists
};

// Tests one strip's indices against the model's vertices, which stay the caller's. With a
// vertexCount of 0 each index is out of range, so a null vertices pointer is never read.
void CheckStrip(const std::string& path, const std::string& name, const MeshVertex* vertices,
                int32_t vertexCount, Report& report) {
  int32_t count = 0;
  int32_t* indices = ReadElementFile(path.c_str(), &count);
  if (!indices || count < 3) {
    report.Fault("", "holds fewer than three indices");
    delete[] indices;
    return;
  }
  Tally outside, backwards;
  for (int k = 0; k < count; ++k) {
    if (indices[k] < 0 || indices[k] >= vertexCount) {
      outside.Add("index " + std::to_string(k), std::to_string(indices[k]) + " ");
    }
  }
  outside.Report(report,
                 "lies outside the " + std::to_string(vertexCount) + " vertices of " + name);
  for (int k = 0; k + 2 < count; ++k) {
    // Out-of-range indices have been counted above; here their triangles are skipped so that no
    // vertex is read past the array.
    if (indices[k] < 0 || indices[k] >= vertexCount || indices[k + 1] < 0 ||
        indices[k + 1] >= vertexCount || indices[k + 2] < 0 || indices[k + 2] >= vertexCount) {
      continue;
    }
    const MeshVertex& a = vertices[indices[k]];
    const MeshVertex& b = vertices[indices[k + 1]];
    const MeshVertex& c = vertices[indices[k + 2]];
    // For a counter-clockwise triangle this points at the viewer. Triangle k takes indices k, k +
    // 1 and k + 2, so neighbours share two of them.
    V3 wound = Cross(Sub(PositionOf(b), PositionOf(a)), Sub(PositionOf(c), PositionOf(a)));
    if (k % 2 == 1) wound = {-wound.x, -wound.y, -wound.z};  // a strip alternates its order
    if (Length(wound) < 1e-3) continue;                      // a join between pieces
    // Only the sign of the dot product matters, so the three normals are added without being
    // averaged.
    V3 normals{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
    if (Dot(wound, normals) < 0) backwards.Add("triangle " + std::to_string(k));
  }
  backwards.Report(report, "is wound against its normals: culled from the side it faces");
  delete[] indices;
}

// Checks the vertex and order files, then each drawn strip. Two reports are open at once so that
// each fault is listed under the file it belongs to.
int CheckStripModel(const std::string& root, const StripModelFiles& model, std::ostream& out) {
  const std::string vertexName = model.dir + model.vertexFile;
  const std::string orderName = model.dir + model.orderFile;
  Report vertexReport(out, vertexName), orderReport(out, orderName);
  int faults = 0;
  int32_t vertexCount = 0, stripCount = 0;
  MeshVertex* vertices = nullptr;
  if (Exists(root + "/" + vertexName)) {
    vertices = ReadVertexFile((root + "/" + vertexName).c_str(), &vertexCount);
    if (!vertices || vertexCount <= 0) {
      vertexReport.Fault("", "holds no vertices");
      // Stops the loop below from reading vertices, and makes CheckStrip find all indices out of
      // range.
      vertexCount = 0;
    }
  }
  Tally unnormalised;
  for (int i = 0; i < vertexCount; ++i) {
    if (std::fabs(Length(NormalOf(vertices[i])) - 1) > 1e-3) {
      unnormalised.Add("vertex " + std::to_string(i));
    }
  }
  // The game lights without renormalising, so a normal's length scales its light.
  unnormalised.Report(vertexReport, "normal is not of unit length");
  if (Exists(root + "/" + orderName)) {
    // Only the number of strips is wanted, so the array is released at once.
    Strip* strips = ReadOrderFile((root + "/" + orderName).c_str(), &stripCount);
    if (!strips) stripCount = 0;
    delete[] strips;
  }
  // With -1 the order file sets the number, so the count test below cannot fail and an absent
  // order file means no strips are checked.
  int drawn = model.drawnStrips < 0 ? stripCount : model.drawnStrips;
  if (stripCount < drawn) {
    orderReport.Fault("", "lists " + std::to_string(stripCount) + " strips; the game draws " +
                              std::to_string(drawn));
  }
  faults += vertexReport.faults() + orderReport.faults();
  for (int s = 0; s < drawn; ++s) {
    const std::string name = model.dir + model.elementFile(s);
    Report report(out, name);
    // The wheel element files are not among the names CheckDataTree requires, so this is where a
    // missing one is found.
    if (!Exists(root + "/" + name)) {
      report.Fault("", "missing");
    } else {
      CheckStrip(root + "/" + name, vertexName, vertices, vertexCount, report);
    }
    faults += report.faults();
  }
  delete[] vertices;
  return faults;
}

// The collision box's first face gives the corners that meet the walls; raised by the
// probe height they must ride within the band every ground wall is checked to span.
int CheckProbe(const std::string& path, std::ostream& out) {
  Report report(out, "obj/tank/stank/tank1box.txt");
  int32_t groupCount = 0;
  FaceGroup* groups = ReadMeshFile(path.c_str(), &groupCount);
  // A box without a four-cornered first face is reported by the mesh check.
  if (groups && groupCount >= 1 && groups[0].faceCount >= 1 && groups[0].verticesPerFace >= 4 &&
      groups[0].faces[0].vertexCount >= 4) {
    const Face& probe = groups[0].faces[0];
    for (int k = 0; k < 4; ++k) {
      double y = probe.vertices[k].y;
      // The corner heights are relative to the probe height: y = -600 rides at 1400, below the
      // 1500 at which walls may begin.
      if (std::fabs(y) > kProbeBand) {
        report.Fault("group 0 face 0", "probe corner " + std::to_string(k) + " rides at " +
                                           Num(y + kProbeHeight) + ", outside the walls' " +
                                           Num(kProbeHeight - kProbeBand) + " .. " +
                                           Num(kProbeHeight + kProbeBand));
      }
    }
  }
  FreeGroups(groups, groupCount);
  return report.faults();
}

int CheckWave(const std::string& path, const std::string& name, std::ostream& out) {
  Report report(out, name);
  WaveFile wave(path.c_str());
  if (!wave.loaded) {
    report.Fault("", "is not a readable WAVE file");
    return report.faults();
  }
  const WAVEFORMATEX& f = wave.format;
  if (f.wFormatTag != WAVE_FORMAT_PCM || f.wBitsPerSample != 16) {
    report.Fault("", "is not 16-bit PCM");
  }
  if (f.nChannels != 1 && f.nChannels != 2)
    report.Fault("", "has " + std::to_string(f.nChannels) + " channels");
  if (f.nSamplesPerSec != 22050 && f.nSamplesPerSec != 44100) {
    report.Fault("", "plays at " + std::to_string(f.nSamplesPerSec) + " Hz, not 22050 or 44100");
  }
  // A 16-bit sample takes two bytes, so stereo at 44100 Hz must state a block of 4 bytes and
  // 176400 bytes a second.
  if (f.nBlockAlign != f.nChannels * 2 || f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign) {
    report.Fault("", "states an inconsistent block size or byte rate");
  }
  // Guards the division below. As an example, 88200 bytes of mono at 22050 Hz are 88200 / 2 /
  // 22050 = 2 seconds.
  if (f.nBlockAlign > 0 && f.nSamplesPerSec > 0) {
    double seconds = static_cast<double>(wave.dataSize) / f.nBlockAlign / f.nSamplesPerSec;
    if (seconds < 0.05 || seconds > 3)
      report.Fault("", "lasts " + Num(seconds) + " s; an effect is short");
  }
  return report.faults();
}

// Checks that each object stands on the base plane and, when play is set, that at least one has a
// kind other than 0. The list belongs to this function and is deleted node by node before it
// returns.
int CheckObjectList(const std::string& path, const std::string& name, bool play,
                    std::ostream& out) {
  Report report(out, name);
  WorldObject* head = ReadObjectList(path.c_str());
  if (!head) {
    report.Fault("", "holds no tank for the head of the scene");
    return report.faults();
  }
  int index = 0, enemies = 0;
  for (WorldObject* o = head; o; o = o->next, ++index) {
    if (o->kind != 0) ++enemies;
    const Vector3& p = o->position;
    if (p.x < 0 || p.x > kBasePlaneSize || p.z < 0 || p.z > kBasePlaneSize) {
      report.Fault("object " + std::to_string(index), "stands off the base plane");
    }
  }
  if (play && enemies == 0) report.Fault("", "has nothing to fight");
  while (head) {
    // Taken before the delete, since the link is gone with the node.
    WorldObject* next = head->next;
    delete head;
    head = next;
  }
  return report.faults();
}

}  // namespace

int CheckMeshFile(const std::string& path, const std::string& name, bool isGround,
                  std::ostream& out) {
  Report report(out, name);
  if (!Exists(path)) {
    report.Fault("", "missing");
    return report.faults();
  }
  int32_t groupCount = 0;
  FaceGroup* groups = ReadMeshFile(path.c_str(), &groupCount);
  if (!groups || groupCount < 1) {
    report.Fault("", "holds no face group");
  } else {
    // Only the first group must have faces; later ones may be empty.
    if (groups[0].faceCount < 1) report.Fault("group 0", "has no faces");
    for (int g = 0; g < groupCount; ++g) {
      for (int f = 0; f < groups[g].faceCount; ++f) {
        const Face& face = groups[g].faces[f];
        // The smaller count keeps CheckFace within the face's own vertices: a group that states 4
        // with a face that holds 3 passes 3, which is reported as too few.
        CheckFace(face, std::min(groups[g].verticesPerFace, face.vertexCount), isGround,
                  "group " + std::to_string(g) + " face " + std::to_string(f), report);
      }
    }
  }
  FreeGroups(groups, groupCount);
  return report.faults();
}

int CheckBitmap(const std::string& path, const std::string& name, std::ostream& out) {
  Report report(out, name);
  TextureLoader loader;
  uint8_t* header = nullptr;
  uint32_t pixelBytes = 0;
  // The reader hands back two buffers, header and pixels, and both are released here on every
  // path.
  uint8_t* pixels = Exists(path) ? loader.ReadBitmap(path.c_str(), &header, &pixelBytes) : nullptr;
  if (!pixels) {
    report.Fault("", Exists(path) ? "is not a readable BMP file" : "missing");
    delete[] header;
    return report.faults();
  }
  BitmapInfoHeader info;
  std::memcpy(&info, header, sizeof info);
  // A power of two has a single bit set: 256 & 255 is 0, but 768 & 767 leaves 512. Zero and
  // negative sizes fail, so a bitmap stored top-down, with a negative height, is refused.
  auto powerOfTwo = [](int32_t v) { return v > 0 && (v & (v - 1)) == 0; };
  if (info.biBitCount != 24 || info.biCompression != 0) {
    report.Fault("", "is not 24-bit uncompressed (" + std::to_string(info.biBitCount) +
                         " bits, compression " + std::to_string(info.biCompression) + ")");
  }
  if (!powerOfTwo(info.biWidth) || !powerOfTwo(info.biHeight)) {
    report.Fault("", "is " + std::to_string(info.biWidth) + " x " + std::to_string(info.biHeight) +
                         "; both sides must be powers of two");
  }
  delete[] header;
  delete[] pixels;
  return report.faults();
}

int CheckDataTree(const std::string& root, std::ostream& out) {
  int faults = 0;
  const std::string tank = "obj/tank/stank/", turret = "obj/turret/";
  // The steps below skip most absent files silently, as they are counted here. A path added to one
  // of those steps must be added to this list too, or its absence goes unnoticed.
  const char* required[] = {
      "obj/grd/grd1.txt",
      "obj/grd/demo-grd.txt",
      "obj/grd/grd1.bmp",
      "obj/tank/stank/tank1.txt",
      "obj/tank/stank/tank1box.txt",
      "obj/tank/stank/turret1_v1.txt",
      "obj/tank/stank/turret1_o1.txt",
      "obj/tank/stank/turret1_e1.txt",
      "obj/tank/stank/barrel1_e1.txt",
      "obj/tank/stank/wheel_v.txt",
      "obj/tank/stank/wheel_o.txt",
      "obj/tank/stank/wheel.bmp",
      "obj/tank/stank/tank1-tr.bmp",
      "obj/turret/turret1_v1.txt",
      "obj/turret/turret1_o1.txt",
      "obj/turret/turret1_e1.txt",
      "obj/turret/barrel1_e1.txt",
      "pic/g1.bmp",
      "pic/cloud.bmp",
      "menu/ok.bmp",
      "menu/gameover.bmp",
      "menu/victory.bmp",
      "wave/turret.wav",
      "wave/explode.wav",
      "obj-list/obj-list.txt",
      "obj-list/demolist.txt",
  };
  for (const char* path : required) {
    if (!Exists(root + "/" + path)) {
      out << path << ": missing\n";
      ++faults;
    }
  }
  auto at = [&root](const std::string& rel) { return root + "/" + rel; };
  for (const char* ground : {"obj/grd/grd1.txt", "obj/grd/demo-grd.txt"}) {
    if (Exists(at(ground))) faults += CheckMeshFile(at(ground), ground, true, out);
  }
  for (const std::string& mesh : {tank + "tank1.txt", tank + "tank1box.txt"}) {
    if (Exists(at(mesh))) faults += CheckMeshFile(at(mesh), mesh, false, out);
  }
  if (Exists(at(tank + "tank1box.txt"))) faults += CheckProbe(at(tank + "tank1box.txt"), out);
  // Turrets fill strip 0 (the body) and strip 1 (the barrel); the wheels one strip per
  // line of their order file.
  auto turretStrips = [](int strip) -> std::string {
    // The lambda names std::string as its return type because these literals alone would make it
    // const char*, and it would no longer convert to the elementFile pointer.
    return strip == 0 ? "turret1_e1.txt" : "barrel1_e1.txt";
  };
  auto wheelStrips = [](int strip) { return "wheel_e" + std::to_string(strip) + ".txt"; };
  faults += CheckStripModel(root, {tank, "turret1_v1.txt", "turret1_o1.txt", turretStrips, 2}, out);
  faults +=
      CheckStripModel(root, {turret, "turret1_v1.txt", "turret1_o1.txt", turretStrips, 2}, out);
  faults += CheckStripModel(root, {tank, "wheel_v.txt", "wheel_o.txt", wheelStrips, -1}, out);
  for (const char* picture : {"pic/g1.bmp", "pic/cloud.bmp", "obj/tank/stank/wheel.bmp",
                              "obj/tank/stank/tank1-tr.bmp", "obj/grd/grd1.bmp", "menu/ok.bmp",
                              "menu/gameover.bmp", "menu/victory.bmp"}) {
    if (Exists(at(picture))) faults += CheckBitmap(at(picture), picture, out);
  }
  for (const char* sound : {"wave/turret.wav", "wave/explode.wav"}) {
    if (Exists(at(sound))) faults += CheckWave(at(sound), sound, out);
  }
  if (Exists(at("obj-list/obj-list.txt"))) {
    // The list for play must hold an enemy; the demo list below may do without.
    faults += CheckObjectList(at("obj-list/obj-list.txt"), "obj-list/obj-list.txt", true, out);
  }
  if (Exists(at("obj-list/demolist.txt"))) {
    faults += CheckObjectList(at("obj-list/demolist.txt"), "obj-list/demolist.txt", false, out);
  }
  // The layout's rules need sound files to stand on.
  if (faults == 0) {
    // A fault of any kind holds this back, even one in a picture, so layout faults may appear only
    // after the others have been dealt with.
    faults += CheckBattlefield(at("obj/grd/grd1.txt"), at("obj-list/obj-list.txt"),
                               at(tank + "tank1box.txt"), out);
  }
  return faults;
}

}  // namespace datacheck
