#include "datacheck/data_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "assets/mesh_files.h"
#include "assets/object_list.h"
#include "assets/textures.h"
#include "sound/wave_file.h"
#include "world/turret.h"

namespace datacheck {
namespace {

// The game's numbers these checks hold the data to.
constexpr double kProbeHeight = 2000;   // the collision box corners ride this high
constexpr double kFloorClearance = 100;  // an up-facing ground face lower than this
                                         // fights the base plane for depth
constexpr double kBasePlaneSize = 500000;

struct V3 {
  double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 PositionOf(const MeshVertex& v) { return {v.x, v.y, v.z}; }
V3 NormalOf(const MeshVertex& v) { return {v.nx, v.ny, v.nz}; }
V3 FromArray(const float* a) { return {a[0], a[1], a[2]}; }

double ApproxDistance(V3 a, V3 b) {
  double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y), dz = std::fabs(a.z - b.z);
  double h = dx + dz - std::fmin(dx, dz) / 2;
  return h + dy - std::fmin(h, dy) / 2;
}

int Wrap(int a) {
  a %= 1440;
  if (a > 720) a -= 1440;
  if (a <= -720) a += 1440;
  return a;
}

std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

class Report {
 public:
  Report(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}
  void Fault(const std::string& where, const std::string& what) {
    out_ << name_ << ": " << (where.empty() ? "" : where + ": ") << what << "\n";
    ++faults_;
  }
  int faults() const { return faults_; }

 private:
  std::ostream& out_;
  std::string name_;
  int faults_ = 0;
};

// Rounding slack for a value computed from numbers of this size read as floats.
double Slack(double scale) { return 1e-5 * std::fmax(1.0, scale); }

void CheckFace(const Face& face, int perFace, bool isGround, const std::string& where,
               Report& report) {
  if (perFace < 4 || face.vertexCount < 4) {
    report.Fault(where, "has " + std::to_string(perFace) + " vertices; a drawn face needs four");
    return;
  }
  const int n = perFace;
  std::vector<V3> p;
  double scale = std::fabs(face.planeOffset);
  for (int k = 0; k < n; ++k) {
    p.push_back(PositionOf(face.vertices[k]));
    scale = std::fmax(scale, std::fmax(std::fabs(p[k].x), std::fmax(std::fabs(p[k].y), std::fabs(p[k].z))));
  }
  const double slack = Slack(scale) * 4;
  V3 normal = FromArray(face.normal);
  if (std::fabs(Length(normal) - 1) > 1e-3) {
    report.Fault(where, "normal has length " + Num(Length(normal)) + ", not 1");
  }
  for (int k = 0; k < n; ++k) {
    double off = Dot(normal, p[k]) + face.planeOffset;
    if (std::fabs(off) > slack) {
      report.Fault(where, "vertex " + std::to_string(k) + " lies " + Num(off) +
                              " off the face's plane");
    }
  }
  // Newell's normal of the outline: the vertices must run counter-clockwise seen from
  // the front, or the face is culled when seen from where it faces.
  V3 newell{0, 0, 0};
  for (int k = 0; k < n; ++k) {
    V3 a = p[k], b = p[(k + 1) % n];
    newell.x += (a.y - b.y) * (a.z + b.z);
    newell.y += (a.z - b.z) * (a.x + b.x);
    newell.z += (a.x - b.x) * (a.y + b.y);
  }
  if (Dot(newell, normal) <= 0) {
    report.Fault(where, "vertices run clockwise seen from the front: the face is culled");
  }

  V3 centroid{0, 0, 0};
  for (const V3& q : p) centroid = {centroid.x + q.x / n, centroid.y + q.y / n, centroid.z + q.z / n};
  std::vector<bool> covered(n, false);
  for (int e = 0; e < 4; ++e) {
    const EdgePlane& edge = face.edges[e];
    V3 en = FromArray(edge.normal);
    std::string name = "edge plane " + std::to_string(e);
    if (std::fabs(Length(en) - 1) > 1e-3) {
      report.Fault(where, name + " normal has length " + Num(Length(en)) + ", not 1");
      continue;
    }
    if (std::fabs(Dot(en, normal)) > 1e-3) {
      report.Fault(where, name + " does not stand upright on the face");
    }
    if (Dot(en, centroid) + edge.offset <= 0) {
      report.Fault(where, name + " faces outward");
      continue;
    }
    std::vector<double> value;
    for (const V3& q : p) value.push_back(Dot(en, q) + edge.offset);
    bool contains = false;
    for (int k = 0; k < n; ++k) {
      int j = (k + 1) % n;
      if (std::fabs(value[k]) <= slack && std::fabs(value[j]) <= slack) {
        contains = true;
        covered[k] = true;
      }
    }
    for (int k = 0; k < n; ++k) {
      if (value[k] < -slack) {
        report.Fault(where, name + " leaves vertex " + std::to_string(k) + " outside by " +
                                Num(-value[k]));
      }
    }
    if (!contains) report.Fault(where, name + " runs along no side of the face");
  }
  for (int k = 0; k < 4 && k < n; ++k) {
    if (!covered[k]) {
      report.Fault(where, "side " + std::to_string(k) + "-" + std::to_string((k + 1) % n) +
                              " has no edge plane");
    }
  }

  V3 centre = FromArray(face.centre);
  for (int k = 0; k < n; ++k) {
    double d = ApproxDistance(centre, p[k]);
    if (d > face.radius + slack) {
      report.Fault(where, "radius " + Num(face.radius) + " does not reach vertex " +
                              std::to_string(k) + " (distance " + Num(d) + ")");
    }
  }

  double horizontal = std::hypot(normal.x, normal.z);
  if (horizontal > 0.01) {
    int expected = Wrap(static_cast<int>(std::lround(std::atan2(-normal.x, -normal.z) * 720 / M_PI)));
    auto near = [](int a, int b) { return std::abs(Wrap(a - b)) <= 2; };
    if (!near(face.wallHeading, expected)) {
      report.Fault(where, "wall heading " + std::to_string(face.wallHeading) +
                              " does not drive into the face (expected " +
                              std::to_string(expected) + ")");
    } else {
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
    if (normal.y > 0.99 && lowest < kFloorClearance) {
      report.Fault(where, "floor at height " + Num(lowest) +
                              " is too close to the base plane (depth fighting)");
    }
    if (horizontal > 0.99 && (lowest > kProbeHeight - 500 || highest < kProbeHeight + 500)) {
      report.Fault(where, "wall from " + Num(lowest) + " to " + Num(highest) +
                              " does not reach across the tanks' probe height");
    }
  }
}

int CheckStripModel(const std::string& root, const std::string& dir, const std::string& vertexFile,
                    const std::string& orderFile, const std::vector<std::string>& elementFiles,
                    bool numberedElements, std::ostream& out) {
  Report report(out, dir + vertexFile);
  int32_t vertexCount = 0;
  if (!Exists(root + "/" + dir + vertexFile)) return 0;  // reported as missing
  MeshVertex* vertices = ReadVertexFile((root + "/" + dir + vertexFile).c_str(), &vertexCount);
  if (!vertices || vertexCount <= 0) {
    report.Fault("", "holds no vertices");
    delete[] vertices;
    return report.faults();
  }
  for (int i = 0; i < vertexCount; ++i) {
    double len = Length(NormalOf(vertices[i]));
    if (std::fabs(len - 1) > 1e-3) {
      report.Fault("vertex " + std::to_string(i), "normal has length " + Num(len) + ", not 1");
    }
  }
  Report orders(out, dir + orderFile);
  int32_t stripCount = 0;
  Strip* strips = nullptr;
  if (Exists(root + "/" + dir + orderFile)) {
    strips = ReadOrderFile((root + "/" + dir + orderFile).c_str(), &stripCount);
  }
  if (!strips) stripCount = 0;
  std::vector<std::string> files = elementFiles;
  if (numberedElements) {
    for (int i = 0; i < stripCount; ++i) {
      files.push_back(elementFiles[0] + std::to_string(i) + ".txt");
    }
    files.erase(files.begin());
  } else if (stripCount < static_cast<int>(files.size())) {
    orders.Fault("", "lists " + std::to_string(stripCount) + " strips; the model draws " +
                         std::to_string(files.size()));
  }
  int faults = report.faults() + orders.faults();
  for (size_t s = 0; s < files.size(); ++s) {
    Report element(out, dir + files[s]);
    std::string path = root + "/" + dir + files[s];
    if (!Exists(path)) {
      element.Fault("", "missing");
      faults += element.faults();
      continue;
    }
    int32_t count = 0;
    int32_t* indices = ReadElementFile(path.c_str(), &count);
    if (!indices || count < 3) {
      element.Fault("", "holds fewer than three indices");
    } else {
      bool inside = true;
      for (int k = 0; k < count; ++k) {
        if (indices[k] < 0 || indices[k] >= vertexCount) {
          element.Fault("index " + std::to_string(k),
                        std::to_string(indices[k]) + " lies outside the " +
                            std::to_string(vertexCount) + " vertices");
          inside = false;
        }
      }
      for (int k = 0; inside && k + 2 < count; ++k) {
        const MeshVertex& a = vertices[indices[k]];
        const MeshVertex& b = vertices[indices[k + 1]];
        const MeshVertex& c = vertices[indices[k + 2]];
        V3 wound = Cross(Sub(PositionOf(b), PositionOf(a)), Sub(PositionOf(c), PositionOf(a)));
        if (k % 2 == 1) wound = {-wound.x, -wound.y, -wound.z};  // strips alternate
        if (Length(wound) < 1e-3) continue;  // a join between pieces
        V3 normals = NormalOf(a);
        normals = {normals.x + b.nx + c.nx, normals.y + b.ny + c.ny, normals.z + b.nz + c.nz};
        if (Dot(wound, normals) < 0) {
          element.Fault("triangle " + std::to_string(k),
                        "is wound against its normals: culled from the side it faces");
        }
      }
    }
    delete[] indices;
    faults += element.faults();
  }
  delete[] vertices;
  delete[] strips;
  return faults;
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
  if (f.nChannels != 1 && f.nChannels != 2) report.Fault("", "has " + std::to_string(f.nChannels) + " channels");
  if (f.nSamplesPerSec != 22050 && f.nSamplesPerSec != 44100) {
    report.Fault("", "plays at " + std::to_string(f.nSamplesPerSec) + " Hz, not 22050 or 44100");
  }
  if (f.nBlockAlign != f.nChannels * 2 || f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign) {
    report.Fault("", "states an inconsistent block size or byte rate");
  }
  if (f.nBlockAlign > 0 && f.nSamplesPerSec > 0) {
    double seconds = static_cast<double>(wave.dataSize) / f.nBlockAlign / f.nSamplesPerSec;
    if (seconds < 0.05 || seconds > 3) report.Fault("", "lasts " + Num(seconds) + " s; an effect is short");
  }
  return report.faults();
}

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
    if (groups[0].faceCount < 1) report.Fault("group 0", "has no faces");
    for (int g = 0; g < groupCount; ++g) {
      for (int f = 0; f < groups[g].faceCount; ++f) {
        CheckFace(groups[g].faces[f], groups[g].verticesPerFace, isGround,
                  "group " + std::to_string(g) + " face " + std::to_string(f), report);
      }
    }
  }
  return report.faults();
}

int CheckBitmap(const std::string& path, const std::string& name, std::ostream& out) {
  Report report(out, name);
  TextureLoader loader;
  uint8_t* header = nullptr;
  uint32_t pixelBytes = 0;
  uint8_t* pixels = Exists(path) ? loader.ReadBitmap(path.c_str(), &header, &pixelBytes) : nullptr;
  if (!pixels) {
    report.Fault("", Exists(path) ? "is not a readable BMP file" : "missing");
    delete[] header;
    return report.faults();
  }
  BitmapInfoHeader info;
  std::memcpy(&info, header, sizeof info);
  auto powerOfTwo = [](int32_t v) { return v > 0 && (v & (v - 1)) == 0; };
  if (info.biBitCount != 24 || info.biCompression != 0) {
    report.Fault("", "is not 24-bit uncompressed (" + std::to_string(info.biBitCount) + " bits, compression " +
                         std::to_string(info.biCompression) + ")");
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
  const char* required[] = {
      "obj/grd/grd1.txt", "obj/grd/demo-grd.txt", "obj/grd/grd1.bmp",
      "obj/tank/stank/tank1.txt", "obj/tank/stank/tank1box.txt",
      "obj/tank/stank/turret1_v1.txt", "obj/tank/stank/turret1_o1.txt",
      "obj/tank/stank/turret1_e1.txt", "obj/tank/stank/barrel1_e1.txt",
      "obj/tank/stank/wheel_v.txt", "obj/tank/stank/wheel_o.txt",
      "obj/tank/stank/wheel.bmp", "obj/tank/stank/tank1-tr.bmp",
      "obj/turret/turret1_v1.txt", "obj/turret/turret1_o1.txt", "obj/turret/turret1_e1.txt",
      "obj/turret/barrel1_e1.txt", "pic/g1.bmp", "pic/cloud.bmp", "menu/ok.bmp",
      "wave/turret.wav", "wave/explode.wav", "obj-list/obj-list.txt", "obj-list/demolist.txt",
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
  faults += CheckStripModel(root, tank, "turret1_v1.txt", "turret1_o1.txt",
                            {"turret1_e1.txt", "barrel1_e1.txt"}, false, out);
  faults += CheckStripModel(root, turret, "turret1_v1.txt", "turret1_o1.txt",
                            {"turret1_e1.txt", "barrel1_e1.txt"}, false, out);
  faults += CheckStripModel(root, tank, "wheel_v.txt", "wheel_o.txt", {"wheel_e"}, true, out);
  for (const char* picture : {"pic/g1.bmp", "pic/cloud.bmp", "obj/tank/stank/wheel.bmp",
                              "obj/tank/stank/tank1-tr.bmp", "obj/grd/grd1.bmp", "menu/ok.bmp"}) {
    if (Exists(at(picture))) faults += CheckBitmap(at(picture), picture, out);
  }
  for (const char* sound : {"wave/turret.wav", "wave/explode.wav"}) {
    if (Exists(at(sound))) faults += CheckWave(at(sound), sound, out);
  }
  if (Exists(at("obj-list/obj-list.txt"))) {
    faults += CheckObjectList(at("obj-list/obj-list.txt"), "obj-list/obj-list.txt", true, out);
  }
  if (Exists(at("obj-list/demolist.txt"))) {
    faults += CheckObjectList(at("obj-list/demolist.txt"), "obj-list/demolist.txt", false, out);
  }
  return faults;
}

}  // namespace datacheck
