/*
 * Tests the readers that turn text files into face groups, vertices, strips and indices, then the
 * number scanner, the GL drawing of the results and the cache that keeps them. Input is generated
 * with known numbers, written to a temporary directory, read back and compared field by field.
 * FaceText and ExpectFace share one numbering formula, so a change to the layout has to be made in
 * both. Arrays handed out by the readers belong to the test, which deletes them itself or passes
 * them to Kept. The drawing tests need a current GL context and are skipped without one.
 */
#include "assets/mesh_files.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "assets/text_scanner.h"
#include "common/file_faults.h"
#include "support/gl_context.h"
#include "support/message_boxes.h"
#include "support/scratch_dir.h"

namespace {

// Files written into a fresh temporary directory, removed with it.
class TempFiles {
 public:
  TempFiles() : dir_(testing_scratch::MakeDir("mesh_files_test_")) {}
  // The error_code overload of remove_all keeps a failed removal from throwing out of the
  // destructor, and the check keeps an empty path from ever reaching it.
  ~TempFiles() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    // Binary mode writes the bytes exactly as given, which the tests on line ends and line lengths
    // depend on. An existing file of the same name is replaced; the cache test uses that to change
    // a model on disk.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  }
  // Names a path in the fresh directory that no test writes to, so opening it fails.
  std::string Missing() const { return dir_ + "/missing.txt"; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
};

// What the readers returned to a case, freed when it ends, early returns included.
class Kept {
 public:
  Kept() = default;
  // A copy would hold the same pointers and free them a second time.
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() {
    // Face groups and strips own nested arrays, so they go back through their own free functions
    // with the count they were read with. Vertices are one flat array and need only delete[].
    for (const auto& g : groups_) FreeFaceGroups(g.first, g.second);
    for (MeshVertex* v : vertices_) delete[] v;
    for (const auto& s : strips_) FreeStrips(s.first, s.second);
  }
  FaceGroup* Groups(FaceGroup* groups, int32_t count) {
    // The count is stored by value, so a test may reuse its count variable for the next read
    // without disturbing what is freed here. The pointer is returned unchanged, so the call can
    // wrap a reader.
    groups_.push_back({groups, count});
    return groups;
  }
  MeshVertex* Vertices(MeshVertex* vertices) {
    vertices_.push_back(vertices);
    return vertices;
  }
  Strip* Strips(Strip* strips, int32_t count) {
    strips_.push_back({strips, count});
    return strips;
  }

 private:
  std::vector<std::pair<FaceGroup*, int32_t>> groups_;
  std::vector<MeshVertex*> vertices_;
  std::vector<std::pair<Strip*, int32_t>> strips_;
};

// One face in the customary layout: every number different so misplaced
// fields show.
std::string FaceText(const std::string& label, float base, int vertexCount) {
  // Value i is base + i/2, so with base 1 the radius n(23) is 12.5. Halves print exactly in the
  // six decimals of to_string, so nothing is lost on the way through the file. Numbers 24 to 29
  // are left unused between the radius and the first vertex.
  auto n = [&](int i) { return std::to_string(base + i * 0.5f); };
  std::string s = label + "\n";
  s += n(0) + " " + n(1) + " " + n(2) + " " + n(3) + " " + n(4) + "\n";
  s += n(5) + " " + n(6) + " " + n(7) + "\n";
  // Each row holds one axis: first the face normal's component, then that of the four edge
  // normals. In row 1, n(13) is the face normal's y and n(16) the y of edge 2.
  for (int row = 0; row < 3; ++row) {
    for (int k = 0; k < 5; ++k) s += n(8 + row * 5 + k) + (k < 4 ? " " : "\n");
  }
  // The four headings are integers and the same in every face, so ExpectFace compares them with
  // constants instead of the formula.
  s += "1 2 3 4\n";
  s += n(23) + "\n";
  for (int v = 0; v < vertexCount; ++v) {
    // Each vertex takes eight numbers, so vertex 1 starts at n(38) and vertex 3 ends at n(61).
    int b = 30 + v * 8;
    s += n(b) + " " + n(b + 1) + "\n";
    s += n(b + 2) + " " + n(b + 3) + " " + n(b + 4) + "\n";
    s += n(b + 5) + " " + n(b + 6) + " " + n(b + 7) + "\n";
  }
  s += "endOfFace\nsecondClose\n";
  return s;
}

// Mirrors FaceText: the same base and vertex count must be passed to both. A failed ASSERT here
// leaves only this helper, so the caller carries on with its next check.
void ExpectFace(const Face& f, float base, int vertexCount) {
  auto n = [&](int i) { return base + i * 0.5f; };
  EXPECT_FLOAT_EQ(f.planeOffset, n(0));
  for (int e = 0; e < 4; ++e) EXPECT_FLOAT_EQ(f.edges[e].offset, n(1 + e));
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(f.centre[c], n(5 + c));
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_FLOAT_EQ(f.normal[axis], n(8 + axis * 5));
    // The file stores edge normals by axis while the record stores them by edge, so this is the
    // place where a transposed read would show.
    for (int e = 0; e < 4; ++e) EXPECT_FLOAT_EQ(f.edges[e].normal[axis], n(9 + axis * 5 + e));
  }
  EXPECT_EQ(f.slideHeadingPlus, 1);
  EXPECT_EQ(f.spareHeading, 2);
  EXPECT_EQ(f.slideHeadingMinus, 3);
  EXPECT_EQ(f.wallHeading, 4);
  EXPECT_FLOAT_EQ(f.radius, n(23));
  // Has to stop the helper on a mismatch, because the loop below would otherwise index past the
  // vertices that were read.
  ASSERT_EQ(f.vertexCount, vertexCount);
  for (int v = 0; v < vertexCount; ++v) {
    // Walks the vertex as eight consecutive floats starting at s, so it relies on the members
    // being declared in file order without gaps.
    const float* got = &f.vertices[v].s;
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(got[k], n(30 + v * 8 + k)) << "vertex " << v;
  }
}

// Two groups: two faces of four vertices, then one face of six.
std::string TwoGroups() {
  // After the title and the group count, each group has a label, a line with its face count and
  // vertices per face, its faces, and three closing lines. The bases 1, 100 and 200 keep the
  // number ranges of the faces apart, so a mixed-up face is noticed.
  return "title\n2\n"
         "groupOne\n2 4\n" +
         FaceText("face_a", 1, 4) + FaceText("face_b", 100, 4) +
         "close\nclose\nclose\n"
         "groupTwo\n1 6\n" +
         FaceText("face_c", 200, 6) + "x\ny\nz\n";
}

void ExpectTwoGroups(const FaceGroup* groups, int32_t count) {
  // The null and count checks must come before any indexing; each ASSERT ends the helper before
  // the lines that depend on it.
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(groups[0].faceCount, 2);
  EXPECT_EQ(groups[0].verticesPerFace, 4);
  ExpectFace(groups[0].faces[0], 1, 4);
  ExpectFace(groups[0].faces[1], 100, 4);
  ASSERT_EQ(groups[1].faceCount, 1);
  EXPECT_EQ(groups[1].verticesPerFace, 6);
  ExpectFace(groups[1].faces[0], 200, 6);
}

TEST(ReadMeshFile, CustomaryLayoutReadsEveryField) {
  TempFiles files;
  int32_t count = -1;
  // The temporary path string lives until the end of the full expression, so the pointer from
  // c_str() stays valid for the whole read.
  FaceGroup* groups = ReadMeshFile(files.Write("m.txt", TwoGroups()).c_str(), &count);
  Kept kept;
  kept.Groups(groups, count);
  ExpectTwoGroups(groups, count);
}

// Changes to the layout that must not change what is read.
TEST(ReadMeshFile, LayoutVariantsReadToTheSameRecords) {
  auto replaceAll = [](std::string s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text. Replacing a line feed with CR LF would otherwise
    // find the same line feed again and never end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
      s.replace(at, from.size(), to);
    }
    return s;
  };
  struct Case {
    const char* name;
    std::string text;
  };
  // None of the labels contains a space, so replacing spaces changes only the gaps between numbers
  // and leaves the skipped lines whole.
  const std::string base = TwoGroups();
  const Case cases[] = {
      {"numbers one per line", replaceAll(base, " ", "\n")},
      {"numbers spread with tabs and blank lines", replaceAll(base, " ", " \t\n\n  ")},
      {"CR LF line ends", replaceAll(base, "\n", "\r\n")},
      {"blank lines after a face's last vertex", replaceAll(base, "endOfFace", "\n\n\nendOfFace")},
      // The second closing line is blank; the label follows directly.
      {"blank line inside a run of skipped lines", replaceAll(base, "secondClose\n", "\n")},
      {"blank lines before the group counts", replaceAll(base, "groupOne\n", "groupOne\n\n\n")},
  };
  for (const Case& c : cases) {
    TempFiles files;
    int32_t count = 0;
    FaceGroup* groups = ReadMeshFile(files.Write("m.txt", c.text).c_str(), &count);
    Kept kept;
    kept.Groups(groups, count);
    SCOPED_TRACE(c.name);
    ExpectTwoGroups(groups, count);
  }
}

// A blank line is a whole skipped line when it follows a skipped line, so it
// takes the place of the label and the label is scanned as numbers.
TEST(ReadMeshFile, BlankLineAfterClosingLinesTakesTheLabelsPlace) {
  TempFiles files;
  // The second face's label is then scanned as its first number, and fails.
  std::string two =
      "t\n1\ng\n2 4\n" + FaceText("f1", 1, 4) + "\n" + FaceText("f2", 100, 4) + "c\nc\nc\n";
  int32_t count = 0;
  FaceGroup* groups = ReadMeshFile(files.Write("m.txt", two).c_str(), &count);
  Kept kept;
  kept.Groups(groups, count);
  ASSERT_EQ(groups[0].faceCount, 2);
  // The first face must be intact, which shows that the extra blank line upsets only what comes
  // after it.
  ExpectFace(groups[0].faces[0], 1, 4);
  EXPECT_FLOAT_EQ(groups[0].faces[1].planeOffset, 0.0f);
}

TEST(ReadMeshFile, GroupWithoutFacesStillSkipsItsClosingLines) {
  TempFiles files;
  std::string text =
      "t\n2\nempty group\n0 4\nc1\nc2\nc3\nsecond\n1 4\n" + FaceText("f", 7, 4) + "c\nc\nc\n";
  int32_t count = 0;
  FaceGroup* groups = ReadMeshFile(files.Write("m.txt", text).c_str(), &count);
  Kept kept;
  kept.Groups(groups, count);
  ASSERT_EQ(count, 2);
  // A group of zero faces keeps its vertices per face. If its three closing lines were not
  // skipped, c1 would be taken for the next group's label and the second group would be misread.
  EXPECT_EQ(groups[0].faceCount, 0);
  EXPECT_EQ(groups[0].verticesPerFace, 4);
  ASSERT_EQ(groups[1].faceCount, 1);
  ExpectFace(groups[1].faces[0], 7, 4);
}

// A skipped line longer than the reader's buffer leaves its tail to be scanned.
TEST(TextReaders, SkippedLineLengthLimit) {
  struct Case {
    bool mesh;
    int titleLength;  // characters before the line break, the last one a digit
    int32_t expectedCount;
  };
  const Case cases[] = {
      {false, 99, 1},   // fits the 100-byte buffer whole (but its break is left)
      {false, 100, 7},  // the tail "7" is scanned as the count
      {true, 98, 1},
      {true, 99, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.titleLength) + (c.mesh ? " mesh" : " vertex"));
    TempFiles files;
    Kept kept;
    // The title is titleLength - 1 letters and a final 7. With length 100 the vertex reader takes
    // 99 letters and leaves the 7, which becomes the count in place of the 1 on the next line. The
    // mesh reader reaches that point one character earlier.
    std::string title = std::string(c.titleLength - 1, 'x') + "7\n";
    int32_t count = 0;
    if (c.mesh) {
      std::string text = title + "1\ng\n0 4\nc\nc\nc\n";
      FaceGroup* groups = ReadMeshFile(files.Write("m.txt", text).c_str(), &count);
      kept.Groups(groups, count);
      ASSERT_NE(groups, nullptr);
    } else {
      std::string text = title + "1\n1 2\n3 4 5\n6 7 8\n";
      text += std::string(8 * 7, ' ');  // room for the seven records a misread count claims
      ASSERT_NE(kept.Vertices(ReadVertexFile(files.Write("v.txt", text).c_str(), &count)), nullptr);
    }
    EXPECT_EQ(count, c.expectedCount);
  }
}

// Two skipped lines in a row: a first line of exactly the limit leaves its
// line break, which the second skip then takes as a (blank) line.
TEST(TextReaders, OverlongClosingLineShortensTheRun) {
  TempFiles files;
  std::string face = FaceText("f", 1, 4);
  // The replaced text is 22 characters: 9 and 11 letters plus two line breaks. In its place stands
  // one line of 98 characters, the longest the mesh reader takes in one skip, so its break serves
  // as the second closing line and f2 is still read as the label.
  face.replace(face.find("endOfFace\nsecondClose\n"), 22, std::string(98, 'e') + "\n");
  std::string text = "t\n1\ng\n2 4\n" + face + FaceText("f2", 100, 4) + "c\nc\nc\n";
  int32_t count = 0;
  FaceGroup* groups = ReadMeshFile(files.Write("m.txt", text).c_str(), &count);
  Kept kept;
  kept.Groups(groups, count);
  ASSERT_EQ(groups[0].faceCount, 2);
  ExpectFace(groups[0].faces[1], 100, 4);
  // With CR LF line ends the CR does not count towards the limit.
  std::string crlf = "t\r\n1\r\ng\r\n1 4\r\n" + FaceText("f", 1, 4);
  FaceGroup* crlfGroups = ReadMeshFile(
      files.Write("c.txt", crlf + std::string(97, 'c') + "\r\nc\r\nc\r\n").c_str(), &count);
  kept.Groups(crlfGroups, count);
  ASSERT_NE(crlfGroups, nullptr);
}

TEST(ReadVertexFile, ReadsRecordsInLayoutOrder) {
  TempFiles files;
  int32_t count = 0;
  MeshVertex* v = ReadVertexFile(
      files.Write("v.txt", "vertices\n2\n0.25 0.75\n0 1 0\n-1.5 2e3 +3\n1 0\n0 0 -1\n4 5 6\n")
          .c_str(),
      &count);
  ASSERT_EQ(count, 2);
  const float first[8] = {0.25f, 0.75f, 0, 1, 0, -1.5f, 2000, 3};
  const float second[8] = {1, 0, 0, 0, -1, 4, 5, 6};
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ((&v[0].s)[k], first[k]);
    EXPECT_FLOAT_EQ((&v[1].s)[k], second[k]);
  }
  delete[] v;
}

TEST(ReadOrderFile, GivesEmptyStripsWithTheirOrderNumbers) {
  TempFiles files;
  int32_t count = 0;
  Strip* strips = ReadOrderFile(files.Write("o.txt", "order\n3\n0 1\n1 0\n5 9\n").c_str(), &count);
  ASSERT_EQ(count, 3);
  const int32_t expected[3][2] = {{0, 1}, {1, 0}, {5, 9}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(strips[i].order[0], expected[i][0]);
    EXPECT_EQ(strips[i].order[1], expected[i][1]);
    EXPECT_EQ(strips[i].indexCount, 0);
    EXPECT_EQ(strips[i].indices, nullptr);
  }
  // The strips have no index arrays at this point, so deleting the outer array releases
  // everything.
  delete[] strips;
}

TEST(ReadElementFile, ReadsIndicesAndAnEmptyStrip) {
  TempFiles files;
  int32_t count = 0;
  int32_t* indices =
      ReadElementFile(files.Write("e.txt", "elements\n4\n3\n0\n2\n1\n").c_str(), &count);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(indices[0], 3);
  EXPECT_EQ(indices[3], 1);
  delete[] indices;
  // Starts from a value that cannot come from the file, so the 0 checked below must have been
  // written by the reader.
  count = 9;
  indices = ReadElementFile(files.Write("e0.txt", "elements\n0\n").c_str(), &count);
  // An element file with no entries gives a non-null array, which sets it apart from a missing
  // file, where the reader returns null.
  EXPECT_NE(indices, nullptr);
  EXPECT_EQ(count, 0);
  delete[] indices;
}

TEST(TextReaders, MissingOrUnreadableFileShowsItsBoxOnceAndLeavesTheCount) {
  struct Case {
    const char* text;
    const char* caption;
    UINT type;
    // The lambdas reduce readers with different return types to one question, whether a pointer
    // came back. On these paths it is null, so there is nothing to free.
    bool (*read)(const char*, int32_t*);
  };
  const Case cases[] = {
      {"Vertex file not found", "(null)", MB_OK,
       [](const char* p, int32_t* c) { return ReadVertexFile(p, c) != nullptr; }},
      {"Order file not found", "(null)", MB_OK,
       [](const char* p, int32_t* c) { return ReadOrderFile(p, c) != nullptr; }},
      {"element file not found", "(null)", MB_OK,
       [](const char* p, int32_t* c) { return ReadElementFile(p, c) != nullptr; }},
      {"File read error", "mesh read ", MB_OK | MB_ICONERROR,
       [](const char* p, int32_t* c) { return ReadMeshFile(p, c) != nullptr; }},
  };
  TempFiles files;
  // A directory opens but cannot be read.
  for (const std::string& path : {files.Missing(), files.Dir()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(path + ": " + c.text);
      // A new Scope for each case makes the expected size of 1 refer to this one read, even though
      // all four readers are given the same path.
      testing_boxes::Scope boxes;
      // The value 42 is a marker: a reader that fails must leave the caller's count alone and not
      // set it to zero.
      int32_t count = 42;
      EXPECT_FALSE(c.read(path.c_str(), &count));
      EXPECT_EQ(count, 42);
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, c.text);
      EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
      EXPECT_EQ(boxes.boxes()[0].type, c.type);
    }
  }
}

TEST(TextReaders, TruncatedOrMalformedValuesReadAsZero) {
  TempFiles files;
  int32_t count = 0;
  // The second vertex stops after its s; a letter stops the third.
  MeshVertex* v = ReadVertexFile(
      files.Write("v.txt", "t\n3\n1 2 3 4 5 6 7 8\n9 x 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1").c_str(),
      &count);
  ASSERT_EQ(count, 3);
  EXPECT_FLOAT_EQ(v[0].z, 8);
  EXPECT_FLOAT_EQ(v[1].s, 9);
  for (int k = 1; k < 8; ++k) EXPECT_FLOAT_EQ((&v[1].s)[k], 0) << k;
  for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ((&v[2].s)[k], 0) << k;
  delete[] v;
  // A mesh file that ends inside a face.
  std::string face = FaceText("f", 1, 4);
  FaceGroup* groups = ReadMeshFile(
      files.Write("m.txt", "t\n1\ng\n1 4\n" + face.substr(0, face.size() / 2)).c_str(), &count);
  Kept kept;
  kept.Groups(groups, count);
  ASSERT_EQ(groups[0].faceCount, 1);
  EXPECT_FLOAT_EQ(groups[0].faces[0].planeOffset, 1);
  EXPECT_FLOAT_EQ(groups[0].faces[0].vertices[3].z, 0);
  // A title alone: no count at all.
  Strip* strips = ReadOrderFile(files.Write("o.txt", "title only").c_str(), &count);
  kept.Strips(strips, count);
  EXPECT_NE(strips, nullptr);
  // The count was 1 from the mesh read above, so a file that can be read but holds no number does
  // overwrite it with 0, unlike a file that cannot be read.
  EXPECT_EQ(count, 0);
}

// Counts are made safe: never negative, never more records than the file
// could fill.
TEST(TextReaders, NegativeAndAbsurdCountsAreBounded) {
  TempFiles files;
  const std::string numbers = "\n1 2 3 4 5 6 7 8\n";
  struct Case {
    const char* count;
    int32_t maxExpected;
  };
  // The limits are upper bounds, and the reader may settle on fewer records. For -5 the two checks
  // together leave only 0. The last count does not fit in 32 bits and must be bounded as well.
  const Case cases[] = {{"-5", 0}, {"2000000000", 3}, {"99999999999999999999", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::string text = std::string("t\n") + c.count + numbers;
    int32_t count = -1;
    // Deleting the result directly is enough because only the count matters here.
    delete[] ReadVertexFile(files.Write("v.txt", text).c_str(), &count);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, c.maxExpected);
    delete[] ReadOrderFile(files.Write("o.txt", text).c_str(), &count);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, static_cast<int32_t>(text.size()));
    delete[] ReadElementFile(files.Write("e.txt", text).c_str(), &count);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, static_cast<int32_t>(text.size()));
  }
  // Huge group, face and vertex counts in a tiny mesh file.
  const char* meshes[] = {"t\n2000000000\ng\n1 4\n", "t\n1\ng\n2000000000 2000000000\n",
                          "t\n1\ng\n-3 -3\nc\nc\nc\n", "t\n1\ng\n1 2000000000\nf\n1 1 1 1 1\n"};
  for (const char* m : meshes) {
    SCOPED_TRACE(m);
    int32_t count = 0;
    FaceGroup* groups = ReadMeshFile(files.Write("m.txt", m).c_str(), &count);
    Kept kept;
    kept.Groups(groups, count);
    ASSERT_NE(groups, nullptr);
    int64_t records = 0;
    for (int32_t g = 0; g < count; ++g) {
      EXPECT_GE(groups[g].faceCount, 0);
      EXPECT_GE(groups[g].verticesPerFace, 0);
      // Counts each face as one record plus one for each of its vertices. The 64-bit operand keeps
      // the product from overflowing if a reader let the huge counts through.
      records += groups[g].faceCount * (1 + static_cast<int64_t>(groups[g].verticesPerFace));
      for (int32_t f = 0; f < groups[g].faceCount; ++f) {
        EXPECT_EQ(groups[g].faces[f].vertexCount, groups[g].verticesPerFace);
      }
    }
    // Every group, face and vertex together may not outnumber the bytes of the file. The mesh with
    // counts of -3 is 18 bytes long and gives one group with no faces, a total of 1.
    EXPECT_LE(count + records, static_cast<int64_t>(std::string(m).size()));
  }
}

TEST(TextScanner, ScansNumbersAsTheCLibraryWould) {
  struct Case {
    const char* text;
    float first, second;
  };
  // Two reals in a row, as "%f %f".
  const Case cases[] = {
      {"1.5 -2", 1.5f, -2}, {" \t\n+.5e1\n\n3.", 5, 3},
      {"1-2", 1, -2},       {"1.5.5", 1.5f, 0.5f},
      {"7e", 7, 0},         {"abc 4", 0, 0},
      {"", 0, 0},           {"2E-1 1e+1", 0.2f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextScanner in;
    in.SetText(c.text);
    EXPECT_FLOAT_EQ(in.ReadFloat(), c.first);
    EXPECT_FLOAT_EQ(in.ReadFloat(), c.second);
  }
  TextScanner in;
  in.SetText("12.7 -3 +4 x");
  EXPECT_EQ(in.ReadInt(), 12);
  // ReadInt stopped at the decimal point of 12.7, so the next read sees .7 as a number of its own.
  EXPECT_FLOAT_EQ(in.ReadFloat(), 0.7f);
  EXPECT_EQ(in.ReadInt(), -3);
  EXPECT_EQ(in.ReadInt(), 4);
  EXPECT_EQ(in.ReadInt(), 0);
  EXPECT_FALSE(in.AtEnd());  // the letter stays, as after a failed "%d"
}

// Drawing, checked on a real GL context in a 64 x 64 window-space projection.
class MeshDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first, since the GL calls below need a current context. A skip in SetUp keeps the
    // test body from running.
    if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit equals one pixel in the 64 x 64 viewport, with the origin at the bottom left, so
    // vertex coordinates can be used directly as the pixel positions given to Lit.
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With lighting, texturing, depth test and culling off, a covered pixel is plain white
    // whatever its normal or winding, and an uncovered one stays black.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
  }
  void TearDown() override {
    // DrawStrips leaves the three client arrays enabled. They are switched off here so that a
    // later draw does not read through pointers to a finished test's vertices.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  static bool Lit(int x, int y) {
    unsigned char rgb[3];
    // Waits until drawing has completed before the pixel is read. Red alone decides, as these
    // tests draw only white on black.
    glFinish();
    testing_gl::ReadPixel(x, y, rgb);
    return rgb[0] > 128;
  }
  // The initializer follows the file order: two texture coordinates, a normal of (0, 0, 1), then
  // the position with z at 0.
  static MeshVertex At(float x, float y) { return MeshVertex{0, 0, 0, 0, 1, x, y, 0}; }
};

TEST_F(MeshDrawing, StripsDrawFromTheSharedArrayAndSkipOutOfRangeIndices) {
  // Two squares: left one at x 0..16, right one at x 32..48.
  MeshVertex vertices[8] = {At(0, 0),  At(16, 0), At(0, 16),  At(16, 16),
                            At(32, 0), At(48, 0), At(32, 16), At(48, 16)};
  int32_t left[4] = {0, 1, 2, 3};
  int32_t right[4] = {4, 5, 6, 7};
  // Index 8 is the first one past the eight vertices, and the strip below uses -1 for the other
  // end of the range.
  int32_t bad[4] = {4, 5, 6, 8};
  int32_t negative[4] = {0, 1, -1, 3};
  struct Case {
    int32_t* rightIndices;
    int32_t* leftIndices;
    bool rightDrawn, leftDrawn;
  };
  // The rejected strip comes second in one case and first in the other, so a bad strip must affect
  // neither the one before it nor the one after it.
  const Case cases[] = {
      {right, left, true, true}, {bad, left, false, true}, {right, negative, true, false}};
  for (const Case& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    Strip strips[3];
    strips[0].indexCount = 4;
    strips[0].indices = c.leftIndices;
    strips[1].indexCount = 4;
    strips[1].indices = c.rightIndices;
    // A strip whose element file was missing: no indices, count 0.
    DrawStrips(GL_TRIANGLE_STRIP, vertices, 8, strips, 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Lit(8, 8), c.leftDrawn);
    EXPECT_EQ(Lit(40, 8), c.rightDrawn);
    // The pixel lies in the gap between the squares, so it would light up if the two strips were
    // joined into one.
    EXPECT_FALSE(Lit(24, 8));
  }
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(MeshDrawing, FacesDrawTheirFirstFourVerticesWithTheFaceNormal) {
  // A face of six vertices: the last two would cover x 32..48.
  MeshVertex six[6] = {At(0, 0), At(16, 0), At(16, 16), At(0, 16), At(32, 0), At(48, 16)};
  MeshVertex three[3] = {At(32, 32), At(48, 32), At(48, 48)};
  Face faces[2] = {};
  faces[0].vertices = six;
  faces[0].vertexCount = 6;
  faces[0].normal[0] = 0.6f;
  faces[0].normal[2] = 0.8f;
  faces[1].vertices = three;
  faces[1].vertexCount = 3;
  faces[1].normal[1] = 1;
  // Sets a current normal that differs from both faces, so the values read back below can only
  // come from DrawFaces.
  glNormal3f(0, 0, -1);
  DrawFaces(faces, 2);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(Lit(8, 8));
  EXPECT_FALSE(Lit(40, 4));
  EXPECT_FALSE(Lit(44, 36));  // a face with three vertices is not drawn
  float normal[3];
  // The current normal keeps the last value set. Reading 0.6 and 0.8 here means that the second
  // face, which is not drawn, did not leave its own normal behind.
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  EXPECT_FLOAT_EQ(normal[0], 0.6f);  // the face normal, not the vertices' (0, 1, 0)
  EXPECT_FLOAT_EQ(normal[2], 0.8f);
  // No faces: still a well-formed begin/end pair.
  DrawFaces(nullptr, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The files of one small strip model and one face model.
struct ModelFiles {
  // Must stay the first member: the initializers below run in declaration order and write into
  // this directory.
  TempFiles files;
  std::string mesh = files.Write("m.txt", "t\n1\ng\n1 4\n" + FaceText("f", 1, 4) + "a\nb\nc\n");
  std::string vertices = files.Write("v.txt", "t\n2\n1 2 3 4 5 6 7 8\n9 9 9 9 9 9 9 9\n");
  std::string order = files.Write("o.txt", "t\n3\n0 0\n1 0\n2 0\n");
  std::string element0 = files.Write("e0.txt", "t\n2\n0\n1\n");
  std::string element1 = files.Write("e1.txt", "t\n1\n1\n");
  // Strips 0 and 1 have element files; strip 2 keeps no indices.
  ModelCache::ElementPath Elements(int* asked = nullptr) const {
    // The returned function captures this object and the counter by pointer, so both have to
    // outlive any cache call that uses it.
    return [this, asked](int32_t i) {
      if (asked) ++*asked;
      return i == 0 ? element0 : i == 1 ? element1 : std::string();
    };
  }
};

const Mesh& StripsOf(ModelCache& cache, const ModelFiles& m) {
  return cache.Strips(m.vertices.c_str(), m.order.c_str(), m.Elements());
}

TEST(ModelCache, EachModelIsReadOnceAndSharedByEveryLaterRequest) {
  ModelFiles m;
  testing_boxes::Scope boxes;
  ModelCache cache;
  int asked = 0;
  const FaceModel& faces = cache.Faces(m.mesh.c_str());
  const Mesh& strips = cache.Strips(m.vertices.c_str(), m.order.c_str(), m.Elements(&asked));
  ASSERT_EQ(faces.groupCount, 1);
  ASSERT_EQ(faces.groups[0].faceCount, 1);
  // Vertex 3 ends at number 30 + 24 + 7 = 61, so its z is 1 + 30.5 = 31.5.
  EXPECT_FLOAT_EQ(faces.groups[0].faces[0].vertices[3].z, 1 + (30 + 3 * 8 + 7) * 0.5f);
  ASSERT_EQ(strips.vertexCount, 2);
  EXPECT_FLOAT_EQ(strips.vertices[1].s, 9);
  ASSERT_EQ(strips.stripCount, 3);
  EXPECT_EQ(strips.strips[0].indexCount, 2);
  EXPECT_EQ(strips.strips[1].indexCount, 1);
  EXPECT_EQ(strips.strips[1].indices[0], 1);
  EXPECT_EQ(strips.strips[2].indexCount, 0);
  EXPECT_EQ(strips.strips[2].indices, nullptr);
  // The path is asked for once for each strip, including strip 2, which has no element file.
  EXPECT_EQ(asked, 3);

  // Changed on disk: a later request still gets the arrays read first, unread again.
  m.files.Write("m.txt", "t\n2\ng\n0 4\na\nb\nc\ng\n0 4\na\nb\nc\n");
  m.files.Write("v.txt", "t\n0\n");
  const FaceModel& facesAgain = cache.Faces(m.mesh.c_str());
  const Mesh& stripsAgain = cache.Strips(m.vertices.c_str(), m.order.c_str(), m.Elements(&asked));
  // Comparing pointers proves that the arrays are shared and not merely equal. The earlier
  // references are used after further requests, so the cache must keep them valid.
  EXPECT_EQ(facesAgain.groups, faces.groups);
  EXPECT_EQ(facesAgain.groupCount, 1);
  EXPECT_EQ(stripsAgain.vertices, strips.vertices);
  EXPECT_EQ(stripsAgain.strips, strips.strips);
  EXPECT_EQ(stripsAgain.vertexCount, 2);
  EXPECT_EQ(asked, 3);

  // Another scene's cache reads for itself.
  ModelCache other;
  // Also serves as a control: seeing two groups and no vertices confirms that the files on disk
  // really changed, so the first cache's unchanged answers came from memory.
  EXPECT_EQ(other.Faces(m.mesh.c_str()).groupCount, 2);
  EXPECT_EQ(other.Strips(m.vertices.c_str(), m.order.c_str(), m.Elements()).vertexCount, 0);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(ModelCache, AFileThatCannotBeReadShowsItsReadersBoxOnceARun) {
  struct Case {
    const char* missing;  // which file of ModelFiles is removed
    const char* text;
    const char* caption;
    UINT type;
    // True when the cache's model lacks the part that the file gives.
    bool (*lacks)(ModelCache&, const ModelFiles&);
  };
  // Each check also looks at what must survive. Without vertices the three strips remain, without
  // the order file the two vertices remain, and without one element file the other strip keeps its
  // indices.
  const Case cases[] = {
      {"m.txt", "File read error", "mesh read ", MB_OK | MB_ICONERROR,
       [](ModelCache& c, const ModelFiles& m) {
         const FaceModel& f = c.Faces(m.mesh.c_str());
         return !f.groups && f.groupCount == 0;
       }},
      {"v.txt", "Vertex file not found", "(null)", MB_OK,
       [](ModelCache& c, const ModelFiles& m) {
         const Mesh& s = StripsOf(c, m);
         return !s.vertices && s.vertexCount == 0 && s.stripCount == 3;
       }},
      {"o.txt", "Order file not found", "(null)", MB_OK,
       [](ModelCache& c, const ModelFiles& m) {
         const Mesh& s = StripsOf(c, m);
         return !s.strips && s.stripCount == 0 && s.vertexCount == 2;
       }},
      {"e1.txt", "element file not found", "(null)", MB_OK,
       [](ModelCache& c, const ModelFiles& m) {
         const Mesh& s = StripsOf(c, m);
         return !s.strips[1].indices && s.strips[1].indexCount == 0 && s.strips[0].indexCount == 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    ModelFiles m;
    ASSERT_EQ(std::remove((m.files.Dir() + "/" + c.missing).c_str()), 0);
    testing_boxes::Scope boxes;
    // Clears the remembered faults so that each case starts like a new run. Without it, what an
    // earlier test or case reported could suppress the box expected here.
    ForgetFileFaults();
    for (int scene = 0; scene < 2; ++scene) {
      ModelCache cache;
      // All three requests in a scene must see the same incomplete model, so a failed read gives a
      // stable result on repeated use.
      for (int object = 0; object < 3; ++object) EXPECT_TRUE(c.lacks(cache, m));
      // Each scene reads the file again, but a run shows its box once.
      ASSERT_EQ(boxes.boxes().size(), 1u) << "one box a run, not per object or scene";
      EXPECT_EQ(boxes.boxes().back().text, c.text);
      EXPECT_EQ(boxes.boxes().back().caption, c.caption);
      EXPECT_EQ(boxes.boxes().back().type, c.type);
    }
  }
}

}  // namespace
