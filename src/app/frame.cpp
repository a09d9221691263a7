// One frame of each mode, its GL calls in order; the frame clock; the HUD, sky and menu.
#include <GL/gl.h>
#include <GL/glu.h>

#include "app/bitmap_font.h"
#include "common/frame_clock.h"
#include "app/game_app.h"
#include "common/globals.h"
#include "app/win_main.h"
#include "assets/textures.h"
#include "world/camera.h"
#include "world/ground.h"
#include "world/shell.h"
#include "world/turret.h"

namespace {
constexpr double kFieldOfView = 70.0;
constexpr double kNearPlane = 100.0;
constexpr float kTextDepth = -210.0f;

// The drawing size never changes, so each handler works its ratio out once.
struct CachedAspect {
  float value = 0.0f;
  bool ready = false;
  float Get() {
    if (!ready) {
      value = static_cast<float>(g_width) / static_cast<float>(g_height);
      ready = true;
    }
    return value;
  }
};

// The start of every frame, up to the plain perspective that stays current
// while the HUD, the sky and the menu are placed.
void BeginFrame(CachedAspect& aspect, float farDistance) {
  glPushMatrix();
  glShadeModel(GL_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glViewport(0, 0, g_width, g_height);
  const float ratio = aspect.Get();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(kFieldOfView, ratio, kNearPlane, farDistance);
}

// Fog is configured every frame but never switched on.
void SetFog(float end, float grey) {
  const GLfloat colour[] = {grey, grey, grey, 1.0f};
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, 10000.0f);
  glFogf(GL_FOG_END, end);
  glFogfv(GL_FOG_COLOR, colour);
  glFogf(GL_FOG_DENSITY, 0.25f);
}
// A picture above the menu, placed and lit like it; banner 0 draws nothing.
void DrawBanner(unsigned int banner) {
  if (banner == 0) return;
  glCallList(banner);
  glPushMatrix();
  glTranslatef(-6000.0f, -2000.0f, 0.0f);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, -1.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-2500.0f, 2500.0f, -10000.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(2500.0f, 2500.0f, -10000.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(2500.0f, 5000.0f, -10000.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-2500.0f, 5000.0f, -10000.0f);
  glEnd();
  glPopMatrix();
}

// The title, game-over and victory frames: the menu (with the mode's banner, if any) over
// a scene seen from the orbiting camera, whose transform goes into the model-view matrix.
void DrawMenuFrame(GameApp& app, CachedAspect& aspect, Ground* ground, WorldObject* objects,
                   bool everyObject, unsigned int banner = 0) {
  BeginFrame(aspect, app.farDistance);
  app.DrawFrameRate();
  app.DrawSky();
  app.DrawMenu();
  DrawBanner(banner);
  glColor3f(1.0f, 1.0f, 1.0f);
  SetLight0(0.3f, 0.7f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  app.camera->ApplyView();
  SetFog(100000.0f, 0.3f);
  ground->Draw();
  for (WorldObject* o = objects; o; o = everyObject ? o->next : nullptr) o->RunFrame();
  glPopMatrix();
}
}  // namespace

void GameApp::DrawTitle() {
  static CachedAspect aspect;
  DrawMenuFrame(*this, aspect, titleGround, titleObjects, false);
}

void GameApp::DrawPlay() {
  static CachedAspect aspect;
  BeginFrame(aspect, farDistance);
  DrawFrameRate();
  DrawHitPoints();
  DrawSky();
  glColor3f(1.0f, 1.0f, 1.0f);
  SetLight0(0.3f, 0.7f);
  // The camera goes into the projection, so eye coordinates are world coordinates.
  camera->ApplyView();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetFog(65000.0f, 0.5f);
  playGround->Draw();
  shellList->Update();
  CheckGameOver();
  CheckVictory();
  for (WorldObject* o = playObjects; o; o = o->next) o->RunFrame();
  glPopMatrix();
  DrawAdditions();
}

void GameApp::DrawGameOver() {
  static CachedAspect aspect;
  DrawMenuFrame(*this, aspect, playGround, playObjects, true, gameOverBanner);
  DrawAdditions();
}

void GameApp::DrawVictory() {
  static CachedAspect aspect;
  DrawMenuFrame(*this, aspect, playGround, playObjects, true, victoryBanner);
  DrawAdditions();
}

void GameApp::DrawFrameRate() {
  TickFrameClock(g_frameClock, timeGetTime());

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, kTextDepth);
  glColor3f(1.0f, 1.0f, 0.0f);
  glRasterPos2i(-180, 120);
  BitmapFont::Print(g_fontBase, "Frame -> ");
  glRasterPos2i(-100, 120);
  BitmapFont::PrintF(g_fontBase, " %5.3f", static_cast<double>(g_frameClock.framesPerSecond));
  glPopMatrix();
}

void GameApp::DrawHitPoints() {
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, kTextDepth);
  glColor3f(1.0f, 1.0f, 0.0f);
  glRasterPos2i(-100, 100);
  BitmapFont::PrintF(g_fontBase, " %5d", playObjects ? playObjects->hitPoints : 0);
  glPopMatrix();
}

void GameApp::DrawSky() {
  const float f = farDistance;
  UseTexture(TextureTable::sky);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, -0.8f, -0.7f);
  glTexCoord2f(0.0f, 0.5f);
  glVertex3f(-f, -100000.0f, -f);
  glTexCoord2f(1.0f, 0.5f);
  glVertex3f(f, -100000.0f, -f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(f, 100000.0f, -f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-f, 100000.0f, -f);
  glEnd();
}

void GameApp::DrawMenu() {
  // The two halves of the menu picture are its two highlighted states.
  float tLow = 0.0f, tHigh = 1.0f;
  if (menuSelection == 0) {
    tHigh = 0.5f;
  } else if (menuSelection == 1) {
    tLow = 0.5f;
  }
  UseTexture(TextureTable::menu);
  glPushMatrix();
  glTranslatef(-6000.0f, -2000.0f, 0.0f);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, -1.0f);
  glTexCoord2f(0.0f, tLow);
  glVertex3f(-2500.0f, -1000.0f, -10000.0f);
  glTexCoord2f(1.0f, tLow);
  glVertex3f(2500.0f, -1000.0f, -10000.0f);
  glTexCoord2f(1.0f, tHigh);
  glVertex3f(2500.0f, 2000.0f, -10000.0f);
  glTexCoord2f(0.0f, tHigh);
  glVertex3f(-2500.0f, 2000.0f, -10000.0f);
  glEnd();
  glPopMatrix();
}

void GameApp::DrawAdditions() {
  hud::WatchFrame(hudEvents, playObjects, shellList, g_frameClock.currentTime);
}
