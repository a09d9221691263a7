/*
 * Turns meshes, vertex lists, strip orders, index lists, object lists and routes into line-based
 * text. Each formatter builds one string: a title line, a count, then that many records, so the
 * count must agree with what follows. Floats pass through FormatFloat, so the text reads back to
 * equal values. No state is kept between calls, and the result is returned rather than written to
 * disk.
 */
#include "datagen/text_files.h"

#include <cstdio>
#include <cstdlib>

namespace datagen {
namespace {

// Empty text becomes "-" so that the line is not blank. The text is copied as it is, so a newline
// inside a label would add a line and shift the records after it.
void Line(std::string& out, const std::string& text) {
  out += text.empty() ? std::string("-") : text;
  out += '\n';
}

void Numbers(std::string& out, std::initializer_list<float> values) {
  bool first = true;
  for (float v : values) {
    if (!first) out += ' ';
    out += FormatFloat(v);
    first = false;
  }
  out += '\n';
}

// Mesh and vertex files share this order: texture coordinates, normal, position, one line each.
void VertexLines(std::string& out, const Vertex& v) {
  Numbers(out, {v.s, v.t});
  Numbers(out, {v.nx, v.ny, v.nz});
  Numbers(out, {v.x, v.y, v.z});
}

}  // namespace

std::string FormatFloat(float v) {
  // Negative zero compares equal to zero, so it also comes out as "0".
  if (v == 0.0f) return "0";
  char buffer[32];
  // The fewest digits that read back to the same float.
  for (int digits = 6; digits <= 9; ++digits) {
    // 0.1f stops at 6 digits, while 1.0f/3 needs 8 ("0.33333334"). Nine digits identify any finite
    // float, so the last pass needs no fallback.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buffer, nullptr) == v) break;
  }
  return buffer;
}

std::string FormatMeshFile(const std::string& title, const std::vector<FaceGroupData>& groups) {
  std::string out;
  Line(out, title);
  out += std::to_string(groups.size()) + "\n";
  for (const FaceGroupData& group : groups) {
    Line(out, group.label);
    // The first face sets the vertex count for the whole group, so its faces must all have the
    // same number. An empty group writes "0 4".
    size_t perFace = group.faces.empty() ? 4 : group.faces[0].vertices.size();
    out += std::to_string(group.faces.size()) + " " + std::to_string(perFace) + "\n";
    int index = 0;
    for (const MeshFace& face : group.faces) {
      FaceFields f = ComputeFaceFields(face.vertices);
      Line(out, "face " + std::to_string(index) + " " + face.label);
      Numbers(out,
              {f.planeOffset, f.edgeOffset[0], f.edgeOffset[1], f.edgeOffset[2], f.edgeOffset[3]});
      Numbers(out, {f.centre[0], f.centre[1], f.centre[2]});
      // One line per axis, not per vector: the first holds the x of the face normal and then the x
      // of the four edge normals.
      for (int axis = 0; axis < 3; ++axis) {
        Numbers(out, {f.normal[axis], f.edgeNormal[0][axis], f.edgeNormal[1][axis],
                      f.edgeNormal[2][axis], f.edgeNormal[3][axis]});
      }
      out += std::to_string(f.slideHeadingPlus) + " " + std::to_string(f.spareHeading) + " " +
             std::to_string(f.slideHeadingMinus) + " " + std::to_string(f.wallHeading) + "\n";
      Numbers(out, {f.radius});
      for (const Vertex& v : face.vertices) VertexLines(out, v);
      Line(out, "end of face " + std::to_string(index));
      Line(out, "--");
      ++index;
    }
    Line(out, "end of group " + group.label);
    Line(out, "--");
    Line(out, "--");
  }
  return out;
}

std::string FormatVertexFile(const std::string& title, const std::vector<Vertex>& vertices) {
  std::string out;
  Line(out, title);
  out += std::to_string(vertices.size()) + "\n";
  for (const Vertex& v : vertices) VertexLines(out, v);
  return out;
}

std::string FormatOrderFile(const std::string& title, int stripCount) {
  std::string out;
  Line(out, title);
  out += std::to_string(stripCount) + "\n";
  // Three strips give "0 0", "1 0" and "2 0"; a count of zero gives none.
  for (int i = 0; i < stripCount; ++i) out += std::to_string(i) + " 0\n";
  return out;
}

std::string FormatElementFile(const std::string& title, const std::vector<int>& indices) {
  std::string out;
  Line(out, title);
  out += std::to_string(indices.size()) + "\n";
  for (int i : indices) out += std::to_string(i) + "\n";
  return out;
}

std::string FormatObjectList(const std::string& title, const std::vector<ListEntry>& entries) {
  std::string out;
  Line(out, title);
  out += std::to_string(entries.size()) + "\n";
  for (const ListEntry& e : entries) {
    Line(out, e.label);
    out += std::to_string(e.type) + " " + FormatFloat(static_cast<float>(e.x)) + " " +
           FormatFloat(static_cast<float>(e.y)) + " " + FormatFloat(static_cast<float>(e.z)) + "\n";
  }
  return out;
}

std::string FormatRoute(const std::string& title, const std::vector<RoutePoint>& points) {
  std::string out;
  Line(out, title);
  out += std::to_string(points.size()) + "\n";
  for (const RoutePoint& p : points) {
    Numbers(out, {static_cast<float>(p.x), static_cast<float>(p.z)});
  }
  return out;
}

}  // namespace datagen
