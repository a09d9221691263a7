// The game's four text model formats and its object list, written as text. Every skipped
// line is a label with text on it: a blank line there would shift the reading.
#pragma once

#include <string>
#include <vector>

#include "datagen/geometry.h"

namespace datagen {

struct FaceGroupData {
  std::string label;
  std::vector<MeshFace> faces;
};

std::string FormatMeshFile(const std::string& title, const std::vector<FaceGroupData>& groups);
std::string FormatVertexFile(const std::string& title, const std::vector<Vertex>& vertices);
// One line of two order numbers per strip.
std::string FormatOrderFile(const std::string& title, int stripCount);
std::string FormatElementFile(const std::string& title, const std::vector<int>& indices);

struct ListEntry {
  std::string label;
  int type;  // 0 the scene's tank, 1 enemy tank, 2 turret
  double x, y, z;
};
std::string FormatObjectList(const std::string& title, const std::vector<ListEntry>& entries);

// A way through the battlefield, (x, z) on the ground, in the order it is driven: the title
// line, the count, then one point a line.
struct RoutePoint {
  double x, z;
};
std::string FormatRoute(const std::string& title, const std::vector<RoutePoint>& points);

// Shortest text that a "%f" scan turns back into exactly this float.
std::string FormatFloat(float v);

}  // namespace datagen
