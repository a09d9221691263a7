#include "world/camera.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/world/world_setup.h"
#include "world/tank.h"

namespace {

using world_setup::ExpectNear;

struct View {
  Vector3 eye;
  Vector3 forward;  // where the eye looks, in world coordinates
};

// The eye of a view matrix M = R * T: the point M maps to the origin, and the world
// direction that M maps to -z.
View ViewOf(const float m[16]) {
  View v;
  const float t[3] = {m[12], m[13], m[14]};
  float* eye[3] = {&v.eye.x, &v.eye.y, &v.eye.z};
  for (int j = 0; j < 3; ++j) {
    *eye[j] = -(m[j * 4 + 0] * t[0] + m[j * 4 + 1] * t[1] + m[j * 4 + 2] * t[2]);
  }
  v.forward = {-m[2], -m[6], -m[10]};
  return v;
}

class CameraTest : public world_setup::WorldTest {
 protected:
  CameraTest() : WorldTest(1000, 16) {}
  void SetUp() override {
    WorldTest::SetUp();
    if (IsSkipped()) return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  View Apply(GLenum matrix = GL_MODELVIEW) {
    glMatrixMode(matrix);
    glLoadIdentity();
    camera.ApplyView();
    float m[16];
    glGetFloatv(matrix == GL_MODELVIEW ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX, m);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    return ViewOf(m);
  }

  Camera camera;
  Tank target{0, 1, {0.0f, 0.0f, 0.0f}};
};

TEST_F(CameraTest, ConstructorStartsInOrbitBelowTheOrigin) {
  EXPECT_EQ(camera.viewMode, 3);
  EXPECT_FLOAT_EQ(camera.speed, 40.0f);
  EXPECT_EQ(camera.turnRate, 2);
  EXPECT_FLOAT_EQ(camera.position.y, -2000.0f);
  EXPECT_EQ(camera.heading, 0);
}

TEST_F(CameraTest, TargetViewsSitAtFixedHeightsWhateverTheTargetHeight) {
  struct Case {
    int mode;
    Vector3 targetAt;
    int bodyHeading, turretHeading;
    Vector3 position;  // the camera's own translation
    int heading;
    Vector3 eye, forward;
  };
  const Case cases[] = {
      // Behind the target, looking along its heading.
      {1, {0, 0, 0}, 0, 0, {0, -5000, 13000}, 720, {0, 5000, -13000}, {0, 0, 1}},
      {1, {0, 7000, 0}, 0, 0, {0, -5000, 13000}, 720, {0, 5000, -13000}, {0, 0, 1}},
      // A tank is followed by its gun, not its hull.
      {1, {100, 0, 200}, 200, 160, {13000 - 100, -5000, -200}, 360, {-12900, 5000, 200}, {1, 0, 0}},
      // A heading past a half turn to the right: 720 + 1000 is kept within a turn.
      {1,
       {0, 0, 0},
       -1000,
       0,
       {12216.0f, -5000, -4446.26f},
       280,
       {-12216.0f, 5000, 4446.26f},
       {0.93969f, 0, -0.34202f}},
      // Over the target.
      {0, {0, 0, 0}, 0, 0, {0, -5000, 0}, 720, {0, 5000, 0}, {0, 0, 1}},
      {0, {3000, -900, 4000}, 0, 0, {-3000, -5000, -4000}, 720, {3000, 5000, 4000}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    target.position = c.targetAt;
    target.heading = c.bodyHeading;
    target.turretHeading = c.turretHeading;
    camera.SetTarget(&target);
    camera.viewMode = c.mode;
    const View v = Apply();
    ExpectNear(camera.position, c.position, 0.5f, "position");
    EXPECT_EQ(camera.heading, c.heading);
    ExpectNear(v.eye, c.eye, 0.5f, "eye");
    ExpectNear(v.forward, c.forward, 1e-4f, "forward");
  }
}

TEST_F(CameraTest, OrbitCirclesTheTargetAtOrbitHeightLookingAtIt) {
  struct Case {
    int heading;
    Vector3 targetAt;
    Vector3 eye, forward;
  };
  const Case cases[] = {
      {0, {0, 0, 0}, {0, 4000, 15000}, {0, 0, -1}},
      {0, {0, 12345, 0}, {0, 4000, 15000}, {0, 0, -1}},
      {360, {0, 0, 0}, {15000, 4000, 0}, {-1, 0, 0}},
      {-360, {1000, 0, 2000}, {-14000, 4000, 2000}, {1, 0, 0}},
      {720, {0, 0, 0}, {0, 4000, -15000}, {0, 0, 1}},
  };
  world_setup::SetClock(1000, 0);  // a frame of no time does not advance
  camera.SetTarget(&target);
  for (const Case& c : cases) {
    camera.heading = c.heading;
    target.position = c.targetAt;
    const View v = Apply();
    EXPECT_EQ(camera.heading, c.heading);
    ExpectNear(v.eye, c.eye, 0.5f, "eye");
    ExpectNear(v.forward, c.forward, 1e-5f, "forward");
  }
}

// A twentieth of the turn rate: a unit every 10 ms, the remainder carried to the next frame.
TEST_F(CameraTest, OrbitTurnsATwentiethOfTheTurnRateKeepingTheRemainder) {
  struct Case {
    uint32_t frameTime;
    int headings[3];  // after each of three frames
  };
  const Case cases[] = {
      {9, {0, 1, 2}},  {10, {1, 2, 3}}, {16, {1, 3, 4}},
      {19, {1, 3, 5}}, {20, {2, 4, 6}}, {33, {3, 6, 9}},
  };
  camera.SetTarget(&target);
  for (const Case& c : cases) {
    camera.heading = 0;
    camera.orbitCarry = 0;
    world_setup::SetClock(1000, c.frameTime);
    for (int frame = 0; frame < 3; ++frame) {
      Apply();
      EXPECT_EQ(camera.heading, c.headings[frame]) << c.frameTime << " ms, frame " << frame;
    }
  }
}

TEST_F(CameraTest, OrbitPlacesTheEyeBeforeAdvancingAndTurnsAfter) {
  world_setup::SetClock(1000, 33);
  camera.SetTarget(&target);
  const View v = Apply();
  EXPECT_EQ(camera.heading, 3);
  // The translation still comes from heading 0, the rotation from heading 3 (-1 degree).
  ExpectNear(v.eye, {0, 4000, 15000}, 0.5f, "eye");
  const float oneDegree = static_cast<float>(std::sin(3.14159265358979 / 180.0));
  EXPECT_NEAR(std::fabs(v.forward.x), oneDegree, 1e-5f);
  EXPECT_NEAR(v.forward.y, 0.0f, 1e-6f);
}

TEST_F(CameraTest, OrbitHeadingWrapsWithinATurn) {
  world_setup::SetClock(1000, 33);
  camera.SetTarget(&target);
  camera.heading = 1438;
  Apply();
  EXPECT_EQ(camera.heading, 1);
}

TEST_F(CameraTest, OrbitGoesOnFromTheChaseHeading) {
  struct Case {
    int targetHeading;
    int chaseHeading, orbitHeading;
    Vector3 orbitEye;  // placed from the chase heading, before the orbit advanced it
  };
  const Case cases[] = {
      {100, 620, 622, {15000 * 0.42262f, 4000, 15000 * -0.90631f}},
      // The chase heading 1720 would index past the end of the tables in the orbit.
      {-1000, 280, 282, {15000 * 0.93969f, 4000, 15000 * 0.34202f}},
  };
  camera.SetTarget(&target);
  for (const Case& c : cases) {
    target.heading = c.targetHeading;
    camera.viewMode = 1;
    world_setup::SetClock(1000, 16);
    Apply();
    EXPECT_EQ(camera.heading, c.chaseHeading);
    camera.viewMode = 4;
    world_setup::SetClock(1000, 20);
    const View v = Apply();
    EXPECT_EQ(camera.heading, c.orbitHeading);
    ExpectNear(v.eye, c.orbitEye, 1.0f, "orbit eye");
  }
}

TEST_F(CameraTest, FreeViewObeysItsOwnQueue) {
  world_setup::SetClock(1000, 10);
  camera.viewMode = 2;
  camera.Enqueue(CmdForward);
  const View moved = Apply();
  // 40 units per ms along the view direction (-z with no rotation).
  ExpectNear(moved.eye, {0, 2000, -400}, 0.01f, "eye");
  camera.Enqueue(CmdTurnRight);
  Apply();
  EXPECT_EQ(camera.heading, 20);
  EXPECT_EQ(camera.moveCommand, CmdForward);
}

TEST_F(CameraTest, TransformGoesIntoWhicheverMatrixIsCurrent) {
  camera.SetTarget(&target);
  camera.viewMode = 0;
  const View v = Apply(GL_PROJECTION);
  ExpectNear(v.eye, {0, 5000, 0}, 0.5f, "eye");
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(m[13], 0.0f) << "the modelview matrix was left alone";
}

}  // namespace
