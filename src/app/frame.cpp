// One frame of each mode, its GL calls in order; the frame clock; the HUD, sky and menu.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

#include "app/bitmap_font.h"
#include "app/game_app.h"
#include "app/hud_view.h"
#include "app/win_main.h"
#include "assets/textures.h"
#include "common/frame_clock.h"
#include "world/camera.h"
#include "world/ground.h"
#include "world/shell.h"
#include "world/turret.h"

namespace {
constexpr double kFieldOfView = 70.0;
constexpr double kNearPlane = 100.0;
constexpr float kTextDepth = -210.0f;
constexpr float kPausedWidth = 256.0f, kPausedHeight = 128.0f;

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
  playPause.Tick(g_frameClock, timeGetTime());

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

namespace {
constexpr float kPi = 3.14159265f;
// Where the words of the additions lie in their picture (256 x 128, rows from the top):
// "명중 / HIT", "격파 / DESTROYED" and the one syllable "적".
struct WordCell {
  float u0, v0, u1, v1;  // texture coordinates, v from the picture's top
  float width, height;   // pixels on the screen
};
constexpr WordCell kHitWords{0.0f, 0.0f, 0.5f, 0.5f, 128.0f, 64.0f};
constexpr WordCell kKillWords{0.5f, 0.0f, 1.0f, 0.5f, 128.0f, 64.0f};
constexpr WordCell kEnemyWord{0.0f, 64.0f / 128.0f, 16.0f / 256.0f, 80.0f / 128.0f, 16.0f, 16.0f};
constexpr WordCell kEnemyEnglish{0.0f,  96.0f / 128.0f, 82.0f / 256.0f, 110.0f / 128.0f,
                                 82.0f, 14.0f};
constexpr float kDigitPitch = 12.0f;
WordCell Digit(int d) {
  const float x = kDigitPitch * static_cast<float>(d);
  return {x / 256.0f, 112.0f / 128.0f, (x + 10.0f) / 256.0f, 126.0f / 128.0f, 10.0f, 14.0f};
}
// The enemies-left lines: the Korean word and count under the hit points, the English
// beneath, left-aligned with the rate label. Drawn from the words' picture like the rest:
// a few quads cost far less than the font's bitmaps.
constexpr float kEnemyLineX = 33.0f;
constexpr float kEnemyLineTop = 108.0f;
constexpr float kEnemyEnglishTop = 130.0f;
constexpr float kHitFrameWidth = 8.0f;
constexpr float kMarkerArm = 7.0f;

void Disc(float cx, float cy, float r, GLenum mode) {
  glBegin(mode);
  for (int i = 0; i < 48; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / 48.0f;
    glVertex2f(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  glEnd();
}

void Rect(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

// A pass drawn over the finished frame in window pixels (x right, y down), untextured and
// unlit; everything it changes is put back when it ends. Only the groups of state drawn with
// are saved, and the texture binding and its mode by hand, since the texture group would
// copy every texture unit's state.
class ScreenPass {
 public:
  ScreenPass() {
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &textureMode_);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, g_width, g_height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_STIPPLE);
  }
  ~ScreenPass() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode_));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureMode_);
    glPopAttrib();
  }
  ScreenPass(const ScreenPass&) = delete;
  ScreenPass& operator=(const ScreenPass&) = delete;

 private:
  GLint matrixMode_ = GL_MODELVIEW, texture_ = 0, textureMode_ = GL_MODULATE;
};

void DrawRadar(const hud::RadarView& radar) {
  const float cx = hud::kRadarCentreX, cy = hud::kRadarCentreY, r = hud::kRadarRadius;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.02f, 0.08f, 0.04f, 0.6f);
  Disc(cx, cy, r, GL_POLYGON);
  glDisable(GL_BLEND);
  glLineWidth(1.0f);
  glColor3f(0.25f, 0.45f, 0.3f);
  glBegin(GL_LINES);
  glVertex2f(cx - r, cy);
  glVertex2f(cx + r, cy);
  glVertex2f(cx, cy - r);
  glVertex2f(cx, cy + r);
  glEnd();
  Disc(cx, cy, r * 0.5f, GL_LINE_LOOP);
  glLineWidth(2.0f);
  glColor3f(0.6f, 0.8f, 0.6f);
  Disc(cx, cy, r, GL_LINE_LOOP);
  // The player, under the dots: a small wedge pointing up, the hull's heading; the turret's tick
  // from it.
  glColor3f(1.0f, 1.0f, 1.0f);
  glBegin(GL_TRIANGLES);
  glVertex2f(cx, cy - 5.0f);
  glVertex2f(cx + 4.0f, cy + 4.0f);
  glVertex2f(cx - 4.0f, cy + 4.0f);
  glEnd();
  glColor3f(1.0f, 1.0f, 0.0f);
  glBegin(GL_LINES);
  glVertex2f(cx, cy);
  glVertex2f(radar.tickX, radar.tickY);
  glEnd();
  for (const hud::RadarDot& d : radar.dots) {
    if (d.live) {
      glColor3f(1.0f, 0.15f, 0.1f);
    } else {
      glColor3f(0.55f, 0.55f, 0.55f);
    }
    Rect(d.x - 2.5f, d.y - 2.5f, d.x + 2.5f, d.y + 2.5f);
  }
  if (radar.arrow) {
    // A wedge on the rim pointing out along the bearing.
    const float s = std::sin(radar.arrowAngle), c = std::cos(radar.arrowAngle);
    const float bx = cx + (r - 11.0f) * s, by = cy - (r - 11.0f) * c;
    glColor3f(1.0f, 0.15f, 0.1f);
    glBegin(GL_TRIANGLES);
    glVertex2f(cx + (r + 3.0f) * s, cy - (r + 3.0f) * c);
    glVertex2f(bx + 6.0f * c, by + 6.0f * s);
    glVertex2f(bx - 6.0f * c, by - 6.0f * s);
    glEnd();
  }
}

void DrawMarker(float x, float y, bool live) {
  if (live) {
    glColor3f(0.0f, 1.0f, 0.0f);
  } else {
    glColor3f(0.65f, 0.65f, 0.65f);
  }
  glLineWidth(2.0f);
  glBegin(GL_LINES);
  glVertex2f(x - kMarkerArm, y);
  glVertex2f(x - 2.0f, y);
  glVertex2f(x + 2.0f, y);
  glVertex2f(x + kMarkerArm, y);
  glVertex2f(x, y - kMarkerArm);
  glVertex2f(x, y - 2.0f);
  glVertex2f(x, y + 2.0f);
  glVertex2f(x, y + kMarkerArm);
  glEnd();
}

void DrawHitFrame() {
  const float w = static_cast<float>(g_width), h = static_cast<float>(g_height);
  const float t = kHitFrameWidth;
  glColor3f(0.9f, 0.0f, 0.0f);
  Rect(0.0f, 0.0f, w, t);
  Rect(0.0f, h - t, w, h);
  Rect(0.0f, t, t, h - t);
  Rect(w - t, t, w, h - t);
}

// Cells of the words picture, each with its top-left corner at (x, y), in the colour set.
struct PlacedCell {
  WordCell cell;
  float x, y;
};

void DrawWords(unsigned int words, const PlacedCell* cells, int count) {
  if (words == 0) return;
  glCallList(words);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Light ink on black: added onto the scene, the black leaves it as it is.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBegin(GL_QUADS);
  for (int i = 0; i < count; ++i) {
    const WordCell& c = cells[i].cell;
    const float x = cells[i].x, y = cells[i].y;
    glTexCoord2f(c.u0, 1.0f - c.v0);
    glVertex2f(x, y);
    glTexCoord2f(c.u1, 1.0f - c.v0);
    glVertex2f(x + c.width, y);
    glTexCoord2f(c.u1, 1.0f - c.v1);
    glVertex2f(x + c.width, y + c.height);
    glTexCoord2f(c.u0, 1.0f - c.v1);
    glVertex2f(x, y + c.height);
  }
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

// The two enemies-left lines: "적" and the count, "ENEMIES" and the count beneath.
void DrawEnemiesLeft(unsigned int words, int left) {
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", left < 0 ? 0 : left);
  PlacedCell cells[2 + 2 * sizeof digits];
  int count = 0;
  cells[count++] = {kEnemyWord, kEnemyLineX, kEnemyLineTop};
  cells[count++] = {kEnemyEnglish, kEnemyLineX, kEnemyEnglishTop};
  for (int i = 0; i < n && i < static_cast<int>(sizeof digits); ++i) {
    const float step = kDigitPitch * static_cast<float>(i);
    const WordCell d = Digit(digits[i] - '0');
    cells[count++] = {d, kEnemyLineX + 22.0f + step, kEnemyLineTop + 1.0f};
    cells[count++] = {d, kEnemyLineX + kEnemyEnglish.width + 10.0f + step, kEnemyEnglishTop};
  }
  DrawWords(words, cells, count);
}
}  // namespace

void GameApp::DrawAdditions() {
  hud::WatchFrame(hudEvents, playObjects, shellList, g_frameClock.currentTime);
  if (!additionsShown || !playObjects) return;
  const bool inPlay = onDraw == &GameApp::DrawPlay;

  // The aim point is placed with the frame's own matrices before they are replaced.
  bool marker = false;
  bool markerLive = false;
  GLdouble mx = 0.0, my = 0.0, mz = 0.0;
  if (inPlay) {
    const hud::AimView aim = hud::ComputeAim(playObjects, playGround);
    if (aim.found) {
      GLdouble model[16], projection[16];
      GLint viewport[4];
      glGetDoublev(GL_MODELVIEW_MATRIX, model);
      glGetDoublev(GL_PROJECTION_MATRIX, projection);
      glGetIntegerv(GL_VIEWPORT, viewport);
      marker = gluProject(aim.point.x, aim.point.y, aim.point.z, model, projection, viewport, &mx,
                          &my, &mz) == GL_TRUE &&
               mz > 0.0 && mz < 1.0;
      markerLive = aim.liveEnemy;
    }
  }
  hud::ComputeRadar(playObjects, radarView);
  const uint32_t now = g_frameClock.currentTime;

  const ScreenPass pass;
  DrawRadar(radarView);
  if (marker) DrawMarker(static_cast<float>(mx), static_cast<float>(g_height - my), markerLive);
  if (hud::HitFrameShowing(hudEvents, now)) DrawHitFrame();

  const hud::Message message = hud::MessageShowing(hudEvents, now);
  if (message != hud::Message::kNone) {
    const WordCell& cell = message == hud::Message::kDestroyed ? kKillWords : kHitWords;
    if (message == hud::Message::kDestroyed) {
      glColor3f(1.0f, 0.55f, 0.1f);
    } else {
      glColor3f(1.0f, 1.0f, 0.3f);
    }
    const PlacedCell placed{cell, (static_cast<float>(g_width) - cell.width) / 2.0f,
                            static_cast<float>(g_height) * 0.5f - 150.0f};
    DrawWords(hudWords, &placed, 1);
  }

  glColor3f(1.0f, 1.0f, 0.0f);
  DrawEnemiesLeft(hudWords, hud::EnemiesLeft(playObjects));
}

void GameApp::DrawPauseNotice() {
  if (!playPause.paused || onDraw != &GameApp::DrawPlay || pausedBanner == 0) return;
  const ScreenPass pass;
  glCallList(pausedBanner);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1.0f, 1.0f, 1.0f);
  // The picture at its own size, centred, a little above the tank.
  const float left = (static_cast<float>(g_width) - kPausedWidth) / 2.0f;
  const float top = static_cast<float>(g_height) / 2.0f - kPausedHeight - 40.0f;
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(left, top);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(left + kPausedWidth, top);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(left + kPausedWidth, top + kPausedHeight);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(left, top + kPausedHeight);
  glEnd();
}
