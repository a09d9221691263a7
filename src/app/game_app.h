// The one application object: builds what lives for the whole run, builds a
// fresh play scene whenever play starts, and holds the installed handlers.
#pragma once

#include <cstdint>
#include <string>

#include "app/hud_view.h"
#include "common/frame_clock.h"
#include "world/mover.h"

class TextureLoader;
class Camera;
class Ground;
class ModelCache;
class ShellList;
class Turret;
typedef Turret WorldObject;

class GameApp : public Mover {
 public:
  GameApp();
  ~GameApp();

  void DrawFrame();
  void KeyDown(uint32_t key);
  void KeyUp(uint32_t key);
  void StartPlay();
  // Frees the play scene: its objects, its models, its ground and its shells.
  void FreePlayScene();
  // Frees the title scene the same way; the application does so as it ends.
  void FreeTitleScene();

  // Draw handlers.
  void DrawTitle();
  void DrawPlay();
  void DrawGameOver();
  void DrawVictory();
  void DrawFrameRate();
  void DrawHitPoints();
  void DrawSky();
  void DrawMenu();
  // The heads-up additions (radar, aim marker, feedback, enemies left): their own pass
  // after a play, game-over or victory frame's steps, leaving GL as it found it.
  void DrawAdditions();

  // Key handlers.
  void TitleKeyDown(uint32_t key);
  void GameOverKeyDown(uint32_t key);
  void VictoryKeyDown(uint32_t key);
  void PlayKeyDown(uint32_t key);
  void PlayKeyUp(uint32_t key);
  void IgnoreKey(uint32_t key);
  // The window lost the keyboard or was minimised: play pauses.
  void LoseFocus();
  // P in play: pauses, or resumes where it stood.
  void TogglePause();
  // "일시 정지 / PAUSED" over the frozen scene, in a pass after the frame; nothing otherwise.
  void DrawPauseNotice();

  // Returns the head of a new object list, or null when the file holds no tank or
  // is refused (listFault then says where and why).
  WorldObject* LoadObjectList(const char* path);

  // Mode installation and the pieces the key tables share.
  void InstallTitleMode(int32_t selection);
  void InstallPlayMode();
  void InstallGameOverMode();
  void InstallVictoryMode();
  void MenuKeyDown(uint32_t key);
  void ToggleMenu();
  void CloseWindow();
  void CheckGameOver();
  // After the game-over check: every enemy of the play list destroyed, the player alive.
  void CheckVictory();
  // The pictures shown over a scene: the game-over and victory banners, the paused notice
  // and the heads-up additions' words. A missing file leaves its picture 0 and the screen
  // without it; anything else in its place that is no picture is reported like any texture.
  void LoadBanners();
  // Ends the process with a box naming the file when a list gave no first object.
  void RequireObjects(WorldObject* objects, const char* path);
  std::string listFault;  // why the last list read was refused, if it was

  void (GameApp::*onKeyDown)(uint32_t);
  void (GameApp::*onKeyUp)(uint32_t);
  int32_t menuSelection = 1;
  void (GameApp::*onDraw)();
  float farDistance = 100000.0f;
  TextureLoader* textureLoader = nullptr;
  Camera* camera = nullptr;
  Ground* playGround = nullptr;
  Ground* titleGround = nullptr;
  ShellList* shellList = nullptr;
  WorldObject* playObjects = nullptr;
  WorldObject* titleObjects = nullptr;
  // Each scene's models, shared by its objects and freed with the scene; the title scene
  // keeps its own, so that no object of one scene holds arrays of the other.
  ModelCache* playModels = nullptr;
  ModelCache* titleModels = nullptr;
  unsigned int gameOverBanner = 0;
  unsigned int victoryBanner = 0;
  unsigned int pausedBanner = 0;
  PauseClock playPause;
  // Off, the additions draw nothing (a test seam: frames then are the plain ones).
  bool additionsShown = true;
  hud::Events hudEvents;
  hud::RadarView radarView;
  // The pictures of the additions' Korean words; 0 when the file is missing.
  unsigned int hudWords = 0;
  // Whether this application built g_sinTable and g_cosTable (and so frees them).
  bool ownsTrigTables = false;
};

class BitmapFont;

// The running game's one GameApp; null before the window is made and after it is gone.
extern GameApp* g_app;
// The heads-up font it makes with the window's context, and the first of its lists.
extern BitmapFont* g_font;
extern unsigned int g_fontBase;
