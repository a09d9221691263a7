/*
 * Checks the ground's collision queries, loading and drawing against small cases whose answers can
 * be worked out by hand. The query tests place flat squares in memory, lend them to a ground, and
 * pass old and new positions either as a shell's two points or as a pair of four-cornered probes.
 * The loading tests read fixture files, one of them without groups, and name one that does not
 * exist. The drawing test renders through a texture table of its own into a 64 by 64 viewport and
 * reads pixels back, so it is skipped without a GL context.
 */
#include "world/ground.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "assets/textures.h"
#include "support/gl_context.h"
#include "support/message_boxes.h"

namespace {

const std::string kFixtures = std::string(TOBRIN_SOURCE_DIR) + "/tests/fixtures/assets/";

Vector3 V(float x, float y, float z) { return Vector3{x, y, z}; }

// A square face of side 1000 in the plane y = 0, centred on the origin,
// facing up, with a bounding radius of 1000.
Face SquareFace() {
  // Zeroing puts the centre at the origin and the plane offset at 0 and leaves no vertices, so the
  // queries have only the normal, radius and edge planes to go by.
  Face f = {};
  f.normal[1] = 1;
  f.radius = 1000;
  // Edge normals point inwards: a point is inside while normal times point plus offset is not
  // negative. At x = 600 the second edge gives -600 + 500 = -100, which is outside.
  const float edges[4][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int e = 0; e < 4; ++e) {
    for (int k = 0; k < 3; ++k) f.edges[e].normal[k] = edges[e][k];
    f.edges[e].offset = 500;
  }
  return f;
}

// A ground of the given faces, built in memory.
struct MemoryGround {
  // The group points into the vector, the mesh at the group and the ground at the mesh, so the
  // whole chain lives inside this object. BuildIndex is not called here.
  explicit MemoryGround(std::initializer_list<Face> list) : faces(list) {
    group.faces = faces.data();
    group.faceCount = static_cast<int32_t>(faces.size());
    group.verticesPerFace = 4;
    mesh.groupCount = 1;
    mesh.groups = &group;
    ground.meshes = &mesh;
    ground.meshCount = 1;
  }
  // The ground only borrows these; taken back before it frees its meshes.
  ~MemoryGround() {
    ground.meshes = nullptr;
    ground.meshCount = 0;
  }
  // A copy's pointers would still lead into the original's members, so copying is ruled out.
  MemoryGround(const MemoryGround&) = delete;
  MemoryGround& operator=(const MemoryGround&) = delete;
  std::vector<Face> faces;
  FaceGroup group;
  GroundMesh mesh;
  Ground ground;
};

// The distance is an estimate built in two steps: x and z first, then that result with y, each
// time adding both and taking off half the smaller. It can exceed the true length: sides 3 and 4
// give 5.5, not 5.
TEST(GroundApproxDistance, AddsHalfOfTheSmallerEachStep) {
  const struct {
    Vector3 a, b;
    float expected;
  } cases[] = {
      {V(0, 0, 0), V(3, 4, 0), 5.5f},                                  // h = 3, then 3 + 4 - 1.5
      {V(0, 0, 0), V(0, 0, 0), 0},      {V(1, 1, 1), V(-2, 1, 3), 4},  // dx 3, dz 2: 3 + 2 - 1
      {V(0, 0, 0), V(2, 2, 2), 4},                                     // h = 3, then 3 + 2 - 1
      {V(10, 0, 0), V(0, 100, 0), 105},                                // h = 10, then 10 + 100 - 5
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Ground::ApproxDistance(c.a, c.b), c.expected);
    // The overload taking an array must agree with the one taking two vectors, and swapping the
    // points must change nothing.
    const float a[3] = {c.a.x, c.a.y, c.a.z};
    EXPECT_FLOAT_EQ(Ground::ApproxDistance(a, c.b), c.expected);
    EXPECT_FLOAT_EQ(Ground::ApproxDistance(c.b, c.a), c.expected);
  }
}

// A hit needs a direction against the normal, an old position on or in front of the plane, and a
// new one strictly behind it. Counting the plane itself as in front means a shell that stops
// exactly on it is caught by its next step, and only then. The outline plays no part: x = 600 lies
// past the edge at 500, but its distance of 605 is within the radius of 1000.
TEST(GroundShellHitsGround, CrossingTheFrontWithinTheSphere) {
  MemoryGround g{SquareFace()};
  const Vector3 down = V(0, -1, 0);
  const struct {
    const char* name;
    Vector3 direction, newPos, oldPos;
    bool hit;
  } cases[] = {
      {"through the middle", down, V(0, -10, 0), V(0, 10, 0), true},
      {"flying parallel to the face", V(1, 0, 0), V(0, -10, 0), V(0, 10, 0), false},
      {"flying away from the front", V(0, 1, 0), V(0, -10, 0), V(0, 10, 0), false},
      {"no direction at all", V(0, 0, 0), V(0, -10, 0), V(0, 10, 0), false},
      {"ending exactly on the plane", down, V(0, 0, 0), V(0, 10, 0), false},
      {"starting exactly on the plane", down, V(0, -10, 0), V(0, 0, 0), true},
      {"already behind", down, V(0, -10, 0), V(0, -5, 0), false},
      {"outside the outline, inside the sphere", down, V(600, -10, 0), V(600, 10, 0), true},
      {"outside the sphere", down, V(1200, -10, 0), V(1200, 10, 0), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g.ground.ShellHitsGround(c.direction, c.newPos, c.oldPos), c.hit) << c.name;
  }
}

// Probes with all four corners at the given positions.
struct Probe {
  // The count changes only what the face reports; all four corners are filled either way. The face
  // points at this object's own corners, so a probe must outlive the face's use and not be copied.
  explicit Probe(Vector3 p, int count = 4) {
    for (MeshVertex& v : corners) v = MeshVertex{0, 0, 0, 1, 0, p.x, p.y, p.z};
    face.vertices = corners;
    face.vertexCount = count;
  }
  MeshVertex corners[4];
  Face face = {};
};

// Unlike a shell, a tank's corner must also land inside the outline, where a point exactly on an
// edge plane counts as inside. Motion is refused only when it leads out of the front, so zero
// motion still blocks. The reach is the radius plus 10000, here 11000, which admits an old corner
// at height 10500 and rejects one at 11500.
TEST(GroundFindBlockingFace, CornerCrossingInsideTheOutline) {
  MemoryGround g{SquareFace()};
  const Face* square = &g.faces[0];
  const Vector3 down = V(0, -20, 0);
  const struct {
    const char* name;
    Vector3 motion, newCorner, oldCorner;
    bool blocks;
  } cases[] = {
      {"straight into the face", down, V(0, -10, 0), V(0, 10, 0), true},
      {"zero motion is still tested", V(0, 0, 0), V(0, -10, 0), V(0, 10, 0), true},
      {"moving out of the front", V(0, 1, 0), V(0, -10, 0), V(0, 10, 0), false},
      {"new corner exactly on the plane", down, V(0, 0, 0), V(0, 10, 0), false},
      {"old corner exactly on the plane", down, V(0, -10, 0), V(0, 0, 0), true},
      {"new corner outside the outline", down, V(600, -10, 0), V(600, 10, 0), false},
      {"new corner on an edge plane", down, V(500, -10, -500), V(500, 10, -500), true},
      {"old corner within radius + 10000", down, V(0, -10, 0), V(0, 10500, 0), true},
      {"old corner beyond radius + 10000", down, V(0, -10, 0), V(0, 11500, 0), false},
  };
  for (const auto& c : cases) {
    Probe newProbe(c.newCorner), oldProbe(c.oldCorner);
    // Comparing addresses checks which face was returned, not merely that one was.
    EXPECT_EQ(g.ground.FindBlockingFace(c.motion, newProbe.face, oldProbe.face),
              c.blocks ? square : nullptr)
        << c.name;
  }
}

TEST(GroundFindBlockingFace, AnyOfTheFourCornersBlocks) {
  MemoryGround g{SquareFace()};
  for (int j = 0; j < 4; ++j) {
    Probe newProbe(V(0, 10, 0)), oldProbe(V(0, 10, 0));
    // Just this corner crosses the plane; the other three stay at y = 10 in both probes.
    newProbe.corners[j].y = -10;
    EXPECT_EQ(g.ground.FindBlockingFace(V(0, -20, 0), newProbe.face, oldProbe.face), &g.faces[0])
        << "corner " << j;
  }
}

// The positions are those of a blocking move, so the vertex count alone, on either the new or the
// old probe, makes the answer null.
TEST(GroundFindBlockingFace, ProbeWithFewerThanFourVerticesNeverBlocks) {
  MemoryGround g{SquareFace()};
  Probe good(V(0, 10, 0)), shortNew(V(0, -10, 0), 3), shortOld(V(0, 10, 0), 3);
  Probe below(V(0, -10, 0));
  EXPECT_EQ(g.ground.FindBlockingFace(V(0, -20, 0), shortNew.face, good.face), nullptr);
  EXPECT_EQ(g.ground.FindBlockingFace(V(0, -20, 0), below.face, shortOld.face), nullptr);
}

TEST(GroundQueries, FirstFaceInFileOrderWins) {
  Face away = SquareFace();
  away.normal[1] = -1;  // faces down: a shell from above never hits it
  // Faces 1 and 2 are identical and both would block, so only the search order can decide between
  // them.
  MemoryGround g{away, SquareFace(), SquareFace()};
  Probe newProbe(V(0, -10, 0)), oldProbe(V(0, 10, 0));
  EXPECT_EQ(g.ground.FindBlockingFace(V(0, -20, 0), newProbe.face, oldProbe.face), &g.faces[1]);
  EXPECT_TRUE(g.ground.ShellHitsGround(V(0, -1, 0), V(0, -10, 0), V(0, 10, 0)));
}

TEST(GroundLoad, ReadsTheFirstGroupOfItsFile) {
  testing_boxes::Scope boxes;
  Ground ground;
  ground.Load((kFixtures + "ground.txt").c_str());
  EXPECT_TRUE(boxes.boxes().empty());
  ASSERT_EQ(ground.meshCount, 1);
  EXPECT_EQ(ground.currentMesh, 0);
  ASSERT_EQ(ground.meshes[0].groupCount, 1);
  ASSERT_EQ(ground.meshes[0].groups[0].faceCount, 2);
  // A shell dropping onto the first plateau, and one beside both.
  EXPECT_TRUE(ground.ShellHitsGround(V(0, -1, 0), V(150000, 90, 150000), V(150000, 110, 150000)));
  EXPECT_FALSE(ground.ShellHitsGround(V(0, -1, 0), V(250000, 90, 150000), V(250000, 110, 150000)));
}

// With a group count of 0, or no mesh at all, both queries must report nothing rather than reach
// for a first group.
TEST(GroundLoad, FileWithoutGroupsIsABarePlane) {
  testing_boxes::Scope boxes;
  Ground ground;
  ground.Load((kFixtures + "no-group.txt").c_str());
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(ground.meshes[0].groupCount, 0);
  Probe newProbe(V(0, -10, 0)), oldProbe(V(0, 10, 0));
  EXPECT_FALSE(ground.ShellHitsGround(V(0, -1, 0), V(0, -10, 0), V(0, 10, 0)));
  EXPECT_EQ(ground.FindBlockingFace(V(0, -20, 0), newProbe.face, oldProbe.face), nullptr);
  // An empty ground too: never loaded.
  Ground empty;
  EXPECT_FALSE(empty.ShellHitsGround(V(0, -1, 0), V(0, -10, 0), V(0, 10, 0)));
}

TEST(GroundLoadDeathTest, MissingFileShowsBothBoxesAndExits) {
  // The statement runs in a child process, so the exit and the hook do not touch the other tests.
  // The pattern is matched against the child's error output and fixes the order: the mesh reader's
  // box, then the ground's.
  EXPECT_EXIT(
      {
        platform::SetMessageBoxHook(testing_boxes::PrintBox);
        Ground ground;
        ground.Load((kFixtures + "no-such-ground.txt").c_str());
      },
      ::testing::ExitedWithCode(1),
      "box <File read error> <mesh read > 16 unowned\n"
      "box <grd.txt> <화일 읽기 실패> 16 unowned");
}

// Seen from above (x to the right, z down the screen) over the whole base
// plane, with back faces culled: the plane and the faces wind counter-clockwise
// seen from above.
class GroundDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_gl::MakeCurrent()) GTEST_SKIP() << "no GL context";
    testing_boxes::Scope boxes;
    previous = g_textureTable;
    g_textureTable = new TextureTable;
    g_textureTable->list[TextureTable::terrain] =
        loader.LoadTexture((kFixtures + "quadrants.bmp").c_str());
    ASSERT_NE(g_textureTable->list[TextureTable::terrain], 0u);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 500000, -500000, 0, -1000000, 1000000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Turns (x, y, z) into (x, -z, y): z = 0 lands on the top edge of the view and height becomes
    // depth towards the viewer.
    glRotatef(90, 1, 0, 0);
    glDisable(GL_LIGHTING);
    // Without a depth test the later drawing wins, so the plateaus show only if they are drawn
    // after the base plane.
    glDisable(GL_DEPTH_TEST);
    // A face wound the wrong way is dropped and leaves the black clear colour, which ColourAt
    // reports as '?'.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_TEXTURE_2D);
    // Modulating with white and no lighting leaves the texels' colours unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor3f(1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    delete g_textureTable;
    g_textureTable = previous;
  }
  // The colour at a point of the base plane, roughly: 'r', 'g', 'b', 'w' or '?'.
  static char ColourAt(float x, float z) {
    unsigned char rgb[3];
    glFinish();
    // Pixel rows count from the bottom while z runs down the screen, hence the flip: (125000,
    // 125000) reads column 16, row 63 - 16 = 47. Both coordinates must stay below 500000 to fall
    // inside the viewport.
    testing_gl::ReadPixel(static_cast<int>(x / 500000 * 64), 63 - static_cast<int>(z / 500000 * 64),
                          rgb);
    // Values from 96 to 160 count as neither on nor off, so a blended or dim colour gives '?'
    // instead of passing for a pure one.
    bool r = rgb[0] > 160, g = rgb[1] > 160, b = rgb[2] > 160;
    bool rOff = rgb[0] < 96, gOff = rgb[1] < 96, bOff = rgb[2] < 96;
    if (r && g && b) return 'w';
    if (r && gOff && bOff) return 'r';
    if (g && rOff && bOff) return 'g';
    if (b && rOff && gOff) return 'b';
    return '?';
  }
  TextureTable* previous = nullptr;
  TextureLoader loader;
};

TEST_F(GroundDrawing, BasePlaneCarriesTheTerrainOnceAndFacesTheirOwnCoordinates) {
  Ground bare;
  bare.Load((kFixtures + "no-group.txt").c_str());
  bare.Draw();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The picture stretched once, sampled at its texel centres: bottom row of
  // the bitmap at z = 0.
  EXPECT_EQ(ColourAt(125000, 125000), 'r');
  EXPECT_EQ(ColourAt(375000, 125000), 'g');
  EXPECT_EQ(ColourAt(125000, 375000), 'b');
  EXPECT_EQ(ColourAt(375000, 375000), 'w');

  // Wipes the first picture, so the plane's colour checked below must come from the second
  // drawing.
  glClear(GL_COLOR_BUFFER_BIT);
  Ground ground;
  ground.Load((kFixtures + "ground.txt").c_str());
  float before[16], after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  ground.Draw();
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  // Drawing must leave the modelview matrix as it found it, or whatever is drawn next would be
  // displaced.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
  // The plateaus over the red and green quarters show the texels their
  // vertices name; the plane around them is unchanged.
  EXPECT_EQ(ColourAt(150000, 150000), 'w');
  EXPECT_EQ(ColourAt(350000, 150000), 'b');
  EXPECT_EQ(ColourAt(125000, 375000), 'b');
  float normal[3];
  // GL's initial normal is (0, 0, 1), so a y of 1 shows that drawing set one facing up.
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  EXPECT_FLOAT_EQ(normal[1], 1);
}

}  // namespace
