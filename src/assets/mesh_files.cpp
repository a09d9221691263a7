/*
 * Parses counted text files into heap arrays of vertices, strips, indices and face groups, shares
 * them by path, and draws them with OpenGL. Each reader opens through OpenCounted, caps the
 * claimed count by what the file can hold, then allocates zeroed records and fills them in file
 * order. ModelCache runs the readers on a first request and frees the arrays in its destructor, so
 * references it returned must not outlive it.
 */
#include "assets/mesh_files.h"

#include <GL/gl.h>

#include "assets/text_scanner.h"
#include "common/file_faults.h"

namespace {
// fgets buffers of the readers: the mesh reader's is one byte shorter.
constexpr int kLineBuffer = 100;
constexpr int kMeshLineBuffer = 99;

// Numbers a record needs at least, to bound counts by the file's size.
constexpr int64_t kVertexNumbers = 8;
constexpr int64_t kOrderNumbers = 2;
constexpr int64_t kGroupNumbers = 2;
// Five plane offsets (the face and four edges), three centre coordinates, fifteen normal
// components, four headings and a radius: 28 numbers before the vertices. Keep in step with
// ReadFace.
constexpr int64_t kFaceNumbers = 5 + 3 + 15 + 4 + 1;

// Opens the file and passes its title line and count; false when it cannot be opened.
bool OpenCounted(TextScanner& in, const char* path, int bufferSize, int32_t* count) {
  if (!in.Open(path)) return false;
  in.SkipLine(bufferSize);
  *count = in.ReadInt();
  in.SkipSpace();
  return true;
}

void ReadVertex(TextScanner& in, MeshVertex& v) {
  v.s = in.ReadFloat();
  v.t = in.ReadFloat();
  v.nx = in.ReadFloat();
  v.ny = in.ReadFloat();
  v.nz = in.ReadFloat();
  v.x = in.ReadFloat();
  v.y = in.ReadFloat();
  v.z = in.ReadFloat();
}

// The skipped lines belong to the format: one before the numbers, two after the vertices. Reading
// is purely sequential, so one skip more or less shifts everything that follows. ReadGroup has
// already bounded vertexCount.
void ReadFace(TextScanner& in, Face& face, int32_t vertexCount) {
  in.SkipLine(kMeshLineBuffer);
  face.planeOffset = in.ReadFloat();
  for (EdgePlane& edge : face.edges) edge.offset = in.ReadFloat();
  for (float& c : face.centre) c = in.ReadFloat();
  // One line per axis: the face normal's component, then each edge normal's.
  for (int axis = 0; axis < 3; ++axis) {
    face.normal[axis] = in.ReadFloat();
    for (EdgePlane& edge : face.edges) edge.normal[axis] = in.ReadFloat();
  }
  face.slideHeadingPlus = in.ReadInt();
  face.spareHeading = in.ReadInt();
  face.slideHeadingMinus = in.ReadInt();
  face.wallHeading = in.ReadInt();
  face.radius = in.ReadFloat();
  face.vertexCount = vertexCount;
  face.vertices = new MeshVertex[vertexCount]();
  for (int32_t i = 0; i < vertexCount; ++i) ReadVertex(in, face.vertices[i]);
  in.SkipSpace();
  in.SkipLine(kMeshLineBuffer);
  in.SkipLine(kMeshLineBuffer);
}

void ReadGroup(TextScanner& in, FaceGroup& group) {
  in.SkipLine(kMeshLineBuffer);
  int32_t faceCount = in.ReadInt();
  int32_t vertexCount = in.ReadInt();
  in.SkipSpace();
  if (vertexCount < 0) vertexCount = 0;
  if (faceCount > 0) {
    // Bound the vertices first so that one face of a huge claim still reads.
    int64_t room = (in.Room() - kFaceNumbers) / kVertexNumbers;
    // With 60 numbers left, (60 - 28) / 8 gives 4, so a claim of 1000 vertices becomes 4 and one
    // face needs exactly 28 + 8 * 4 = 60. With 20 left the quotient is -1, hence the floor at
    // zero.
    if (room < 0) room = 0;
    if (vertexCount > room) vertexCount = static_cast<int32_t>(room);
  }
  // The 64-bit constants keep this product from overflowing, even for a vertexCount left unbounded
  // because faceCount was not positive.
  faceCount = in.BoundCount(faceCount, kFaceNumbers + kVertexNumbers * vertexCount);
  group.faceCount = faceCount;
  group.verticesPerFace = vertexCount;
  group.faces = new Face[faceCount]();
  for (int32_t i = 0; i < faceCount; ++i) ReadFace(in, group.faces[i], vertexCount);
  for (int i = 0; i < 3; ++i) in.SkipLine(kMeshLineBuffer);
}
}  // namespace

MeshVertex* ReadVertexFile(const char* path, int32_t* count) {
  TextScanner in;
  int32_t n = 0;
  if (!OpenCounted(in, path, kLineBuffer, &n)) {
    ReportFileFault(path, "Vertex file not found", nullptr, FaultBox::plain);
    return nullptr;
  }
  n = in.BoundCount(n, kVertexNumbers);
  *count = n;
  MeshVertex* vertices = new MeshVertex[n]();
  for (int32_t i = 0; i < n; ++i) ReadVertex(in, vertices[i]);
  return vertices;
}

// Fills only the order pair; the index count and pointer stay 0 and null until ModelCache::Strips
// attaches an element file.
Strip* ReadOrderFile(const char* path, int32_t* count) {
  TextScanner in;
  int32_t m = 0;
  if (!OpenCounted(in, path, kLineBuffer, &m)) {
    ReportFileFault(path, "Order file not found", nullptr, FaultBox::plain);
    return nullptr;
  }
  m = in.BoundCount(m, kOrderNumbers);
  *count = m;
  Strip* strips = new Strip[m]();
  for (int32_t i = 0; i < m; ++i) {
    strips[i].order[0] = in.ReadInt();
    strips[i].order[1] = in.ReadInt();
  }
  return strips;
}

int32_t* ReadElementFile(const char* path, int32_t* count) {
  TextScanner in;
  int32_t k = 0;
  if (!OpenCounted(in, path, kLineBuffer, &k)) {
    ReportFileFault(path, "element file not found", nullptr, FaultBox::plain);
    return nullptr;
  }
  k = in.BoundCount(k, 1);
  *count = k;
  int32_t* indices = new int32_t[k]();
  for (int32_t i = 0; i < k; ++i) indices[i] = in.ReadInt();
  return indices;
}

FaceGroup* ReadMeshFile(const char* path, int32_t* count) {
  TextScanner in;
  int32_t g = 0;
  if (!OpenCounted(in, path, kMeshLineBuffer, &g)) {
    ReportFileFault(path, "File read error", "mesh read ", FaultBox::error);
    return nullptr;
  }
  g = in.BoundCount(g, kGroupNumbers);
  *count = g;
  FaceGroup* groups = new FaceGroup[g]();
  for (int32_t i = 0; i < g; ++i) ReadGroup(in, groups[i]);
  return groups;
}

// Frees from the inside out, since each level's counts and pointers live in the array above it.
void FreeFaceGroups(FaceGroup* groups, int32_t count) {
  for (int32_t g = 0; groups && g < count; ++g) {
    for (int32_t f = 0; f < groups[g].faceCount; ++f) delete[] groups[g].faces[f].vertices;
    delete[] groups[g].faces;
  }
  delete[] groups;
}

void FreeStrips(Strip* strips, int32_t count) {
  for (int32_t i = 0; strips && i < count; ++i) delete[] strips[i].indices;
  delete[] strips;
}

ModelCache::~ModelCache() {
  for (auto& entry : faces_) FreeFaceGroups(entry.second.groups, entry.second.groupCount);
  for (auto& entry : strips_) {
    FreeStrips(entry.second.strips, entry.second.stripCount);
    delete[] entry.second.vertices;
  }
}

const FaceModel& ModelCache::Faces(const char* path) {
  auto found = faces_.find(path);
  if (found != faces_.end()) return found->second;
  // The entry is inserted before reading, so a failed read leaves null groups and a count of 0 for
  // later lookups to find. Map nodes do not move, so references handed out earlier survive new
  // entries.
  FaceModel& model = faces_[path];
  model.groups = ReadMeshFile(path, &model.groupCount);
  return model;
}

const Mesh& ModelCache::Strips(const char* vertexPath, const char* orderPath,
                               const ElementPath& elementPath) {
  // elementPath is not part of the key: a repeated pair returns the stored mesh without calling
  // it.
  const auto key = std::make_pair(std::string(vertexPath), std::string(orderPath));
  auto found = strips_.find(key);
  if (found != strips_.end()) return found->second;
  Mesh& mesh = strips_[key];
  mesh.vertices = ReadVertexFile(vertexPath, &mesh.vertexCount);
  mesh.strips = ReadOrderFile(orderPath, &mesh.stripCount);
  for (int32_t i = 0; mesh.strips && i < mesh.stripCount; ++i) {
    const std::string path = elementPath(i);
    // An unnamed strip, like one whose file cannot be opened, keeps 0 indices, and DrawStrip then
    // asks GL for zero elements.
    if (path.empty()) continue;
    mesh.strips[i].indices = ReadElementFile(path.c_str(), &mesh.strips[i].indexCount);
  }
  return mesh;
}

void DrawFaces(const Face* faces, int32_t count) {
  glBegin(GL_QUADS);
  for (int32_t i = 0; faces && i < count; ++i) {
    const Face& face = faces[i];
    // A skipped face emits no vertices at all, so the following quads stay aligned in fours.
    // Vertices past the fourth are not drawn.
    if (face.vertexCount < 4 || !face.vertices) continue;
    glNormal3fv(face.normal);
    for (int j = 0; j < 4; ++j) {
      const MeshVertex& v = face.vertices[j];
      glTexCoord2f(v.s, v.t);
      glVertex3f(v.x, v.y, v.z);
    }
  }
  glEnd();
}

void DrawStrip(unsigned int mode, const Strip& strip, int32_t vertexCount) {
  if (strip.indexCount < 0 || (strip.indexCount > 0 && !strip.indices)) return;
  // Indices are checked before drawing because glDrawElements does not check them against the
  // client array's length. With 10 vertices, 0 to 9 pass and a single 10 drops the whole strip.
  for (int32_t i = 0; i < strip.indexCount; ++i) {
    if (strip.indices[i] < 0 || strip.indices[i] >= vertexCount) return;
  }
  glDrawElements(mode, strip.indexCount, GL_UNSIGNED_INT, strip.indices);
}

void DrawStrips(unsigned int mode, const MeshVertex* vertices, int32_t vertexCount,
                const Strip* strips, int32_t stripCount) {
  // Stride 0 means tightly packed records, as MeshVertex is. The arrays stay enabled after the
  // return, still pointing at vertices.
  glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices);
  for (int32_t i = 0; strips && i < stripCount; ++i) DrawStrip(mode, strips[i], vertexCount);
}
