// The four text model formats (vertex, order, element, mesh files), their
// in-memory records, and the two drawing routines.
#pragma once

#include <cstdint>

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

void DrawFaces(const Face* faces, int32_t count);
// Strips whose indices fall outside [0, vertexCount) are not drawn.
void DrawStrips(unsigned int mode, const MeshVertex* vertices, int32_t vertexCount,
                const Strip* strips, int32_t stripCount);
// One strip of a model already handed to GL with glInterleavedArrays.
void DrawStrip(unsigned int mode, const Strip& strip, int32_t vertexCount);
