// A larger battlefield made of one ground's faces repeated on a grid of tiles, each tile a
// base plane's side from the next: the same terrain and walls, a multiple of the faces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "assets/mesh_files.h"
#include "world/ground.h"

namespace tiled_ground {

constexpr float kTileSide = 500000.0f;

class TiledGround {
 public:
  // `source` repeated `across` times along x and `down` times along z, tile by tile in
  // file order; indexed unless asked not to be.
  TiledGround(const FaceGroup& source, int across, int down, bool indexed = true) {
    const int32_t perFace = source.verticesPerFace;
    const size_t count = static_cast<size_t>(source.faceCount) * across * down;
    faces_.reserve(count);
    vertices_.resize(count * static_cast<size_t>(perFace));
    for (int tz = 0; tz < down; ++tz) {
      for (int tx = 0; tx < across; ++tx) {
        const float dx = kTileSide * static_cast<float>(tx),
                    dz = kTileSide * static_cast<float>(tz);
        for (int32_t i = 0; i < source.faceCount; ++i) {
          MeshVertex* v = vertices_.data() + faces_.size() * static_cast<size_t>(perFace);
          faces_.push_back(Shifted(source.faces[i], perFace, dx, dz, v));
        }
      }
    }
    group_.faces = faces_.data();
    group_.faceCount = static_cast<int32_t>(faces_.size());
    group_.verticesPerFace = perFace;
    mesh_.groupCount = 1;
    mesh_.groups = &group_;
    ground_.meshes = &mesh_;
    ground_.meshCount = 1;
    ground_.currentMesh = 0;
    if (indexed) ground_.BuildIndex();
  }
  // The ground only borrows the tiles' faces: it must not free them.
  ~TiledGround() {
    ground_.meshes = nullptr;
    ground_.meshCount = 0;
  }
  TiledGround(const TiledGround&) = delete;
  TiledGround& operator=(const TiledGround&) = delete;

  Ground& ground() { return ground_; }
  const FaceGroup& faces() const { return group_; }
  // What the faces and their vertices take, as the mesh reader would have allocated them.
  size_t FaceBytes() const {
    return faces_.size() * sizeof(Face) + vertices_.size() * sizeof(MeshVertex);
  }

 private:
  // The face moved by (dx, 0, dz): its planes keep their normals and shift their offsets.
  static Face Shifted(const Face& in, int32_t room, float dx, float dz, MeshVertex* vertices) {
    Face f = in;
    f.vertexCount = std::min(in.vertexCount, room);
    f.centre[0] += dx;
    f.centre[2] += dz;
    f.planeOffset -= in.normal[0] * dx + in.normal[2] * dz;
    for (EdgePlane& e : f.edges) e.offset -= e.normal[0] * dx + e.normal[2] * dz;
    for (int32_t k = 0; k < f.vertexCount; ++k) {
      vertices[k] = in.vertices[k];
      vertices[k].x += dx;
      vertices[k].z += dz;
    }
    f.vertices = vertices;
    return f;
  }

  std::vector<Face> faces_;
  std::vector<MeshVertex> vertices_;
  FaceGroup group_;
  GroundMesh mesh_;
  Ground ground_;
};

}  // namespace tiled_ground
