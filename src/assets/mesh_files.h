// The four text model formats (vertex, order, element, mesh files), their
// in-memory records, and the two drawing routines.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

// GL_T2F_N3F_V3F: handed to GL as it is.
struct MeshVertex {
  float s, t;
  float nx, ny, nz;
  float x, y, z;
};
static_assert(sizeof(MeshVertex) == 32, "interleaved layout");

struct Strip {
  int32_t indexCount = 0;
  int32_t order[2] = {0, 0};
  int32_t* indices = nullptr;
};

// A strip model as its owner keeps it.
struct Mesh {
  MeshVertex* vertices = nullptr;
  int32_t vertexCount = 0;
  Strip* strips = nullptr;
  int32_t stripCount = 0;
};

struct EdgePlane {
  float normal[3];
  float offset;
};

struct Face {
  float normal[3];
  float centre[3];
  float planeOffset;
  float radius;
  EdgePlane edges[4];
  int32_t slideHeadingPlus;
  int32_t spareHeading;
  int32_t slideHeadingMinus;
  int32_t wallHeading;
  MeshVertex* vertices;
  // How many records `vertices` holds (the group's vertices per face).
  int32_t vertexCount;
};

struct FaceGroup {
  Face* faces = nullptr;
  int32_t faceCount = 0;
  int32_t verticesPerFace = 0;
};

// Each reader fills *count and returns a new array (delete[]), or null after
// its message box when the file cannot be read (the count is then left as it
// was). Values a file does not hold read as 0; counts read as 0 when negative
// and never claim more records than the file could fill.
MeshVertex* ReadVertexFile(const char* path, int32_t* count);
Strip* ReadOrderFile(const char* path, int32_t* count);
int32_t* ReadElementFile(const char* path, int32_t* count);
FaceGroup* ReadMeshFile(const char* path, int32_t* count);

// Release what the readers returned, with everything each record owns; null is fine.
void FreeFaceGroups(FaceGroup* groups, int32_t count);
void FreeStrips(Strip* strips, int32_t count);

// A face model as its owner keeps it: the groups of one mesh file.
struct FaceModel {
  FaceGroup* groups = nullptr;
  int32_t groupCount = 0;
};

// The models of one scene. A model is read the first time an object of the scene asks for
// it; every later object shares its arrays, and only the cache frees them, once, when it
// goes. A file that could not be read stays unread for the scene: its box shows once.
class ModelCache {
 public:
  // Strip i's element file, or "" for a strip that keeps no indices.
  using ElementPath = std::function<std::string(int32_t strip)>;

  ModelCache() = default;
  ~ModelCache();
  ModelCache(const ModelCache&) = delete;
  ModelCache& operator=(const ModelCache&) = delete;

  // The groups of a mesh file; none after the reader's box.
  const FaceModel& Faces(const char* path);
  // A strip model: its vertex and order files, then the element file that elementPath names
  // for each strip the order file gives. The element files follow from the two paths.
  const Mesh& Strips(const char* vertexPath, const char* orderPath, const ElementPath& elementPath);

 private:
  std::map<std::string, FaceModel> faces_;
  std::map<std::pair<std::string, std::string>, Mesh> strips_;
};

void DrawFaces(const Face* faces, int32_t count);
// Strips whose indices fall outside [0, vertexCount) are not drawn.
void DrawStrips(unsigned int mode, const MeshVertex* vertices, int32_t vertexCount,
                const Strip* strips, int32_t stripCount);
// One strip of a model already handed to GL with glInterleavedArrays.
void DrawStrip(unsigned int mode, const Strip& strip, int32_t vertexCount);
