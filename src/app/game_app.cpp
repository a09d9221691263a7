#include "app/game_app.h"

#include "app/bitmap_font.h"
#include "app/win_main.h"
#include "assets/mesh_files.h"
#include "assets/textures.h"
#include "common/file_faults.h"
#include "common/globals.h"
#include "platform/data_file.h"
#include "world/camera.h"
#include "world/ground.h"
#include "world/object_list.h"
#include "world/shell.h"
#include "world/turret.h"

GameApp* g_app = nullptr;
BitmapFont* g_font = nullptr;
unsigned int g_fontBase = 0;

namespace {
const char kTitleList[] = "obj-list/demolist.txt";
const char kPlayList[] = "obj-list/obj-list.txt";
const char kTitleGround[] = "obj/grd/demo-grd.txt";
const char kPlayGround[] = "obj/grd/grd1.txt";
const char kGameOverBanner[] = "menu/gameover.bmp";
const char kVictoryBanner[] = "menu/victory.bmp";
const char kPausedBanner[] = "menu/paused.bmp";
const char kAdditionWords[] = "menu/hud.bmp";
constexpr int kFontHeight = 20;
constexpr int kDisplayOnly = 2;
constexpr int kDestroyed = 1;
constexpr int kTitleView = 3;
constexpr int kChaseView = 1;
constexpr int kGameOverView = 4;
constexpr int kVictoryView = 4;  // the same orbit round the player's tank
constexpr uint32_t kPauseKey = 'P';

struct KeyCommand {
  uint32_t key;
  int command;
};

const KeyCommand kPlayKeyDown[] = {
    {VK_UP, CmdForward},        {'W', CmdForward},     {VK_NUMPAD8, CmdForward},
    {VK_DOWN, CmdBackward},     {'X', CmdBackward},    {VK_NUMPAD2, CmdBackward},
    {VK_RIGHT, CmdTurnRight},   {'D', CmdTurnRight},   {VK_NUMPAD6, CmdTurnRight},
    {VK_LEFT, CmdTurnLeft},     {'A', CmdTurnLeft},    {VK_NUMPAD4, CmdTurnLeft},
    {VK_PRIOR, CmdTurretRight}, {'E', CmdTurretRight}, {VK_NUMPAD9, CmdTurretRight},
    {VK_HOME, CmdTurretLeft},   {'Q', CmdTurretLeft},  {VK_NUMPAD7, CmdTurretLeft},
    {VK_SPACE, CmdFire},        {'S', CmdSpare},       {'C', CmdTurretCentre},
};

const KeyCommand kPlayKeyUp[] = {
    {VK_UP, CmdStopMove},      {VK_DOWN, CmdStopMove},      {'W', CmdStopMove},
    {'X', CmdStopMove},        {VK_NUMPAD8, CmdStopMove},   {VK_NUMPAD2, CmdStopMove},
    {VK_LEFT, CmdStopTurn},    {VK_RIGHT, CmdStopTurn},     {'A', CmdStopTurn},
    {'D', CmdStopTurn},        {VK_NUMPAD4, CmdStopTurn},   {VK_NUMPAD6, CmdStopTurn},
    {VK_PRIOR, CmdStopTurret}, {VK_HOME, CmdStopTurret},    {'E', CmdStopTurret},
    {'Q', CmdStopTurret},      {VK_NUMPAD9, CmdStopTurret}, {VK_NUMPAD7, CmdStopTurret},
};

template <size_t N>
int CommandFor(const KeyCommand (&table)[N], uint32_t key) {
  for (const KeyCommand& k : table)
    if (k.key == key) return k.command;
  return CmdNone;
}

bool IsMenuToggleKey(uint32_t key) {
  return key == VK_CLEAR || (key >= VK_PRIOR && key <= VK_DOWN) ||
         (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
}
}  // namespace

GameApp::GameApp() : Mover() {
  InstallTitleMode(1);
  farDistance = 100000.0f;
  // Tables someone built before are the same numbers: kept, and left to their builder.
  if (!g_cosTable && !g_sinTable) {
    g_cosTable = BuildCosTable();
    g_sinTable = BuildSinTable();
    ownsTrigTables = true;
  }
  textureLoader = new TextureLoader;
  LoadTextureTable(*textureLoader);
  LoadBanners();
  g_font = new BitmapFont(g_hDC, &g_fontBase, kFontHeight);
  camera = new Camera;
  titleObjects = LoadObjectList(kTitleList);
  RequireObjects(titleObjects, kTitleList);
  titleObjects->controlMode = kDisplayOnly;
  playObjects = nullptr;
  titleGround = new Ground;
  titleGround->Load(kTitleGround);
  camera->SetTarget(titleObjects);
  // Only the first title object is ever started and drawn.
  titleModels = new ModelCache;
  titleObjects->models = titleModels;
  titleObjects->Start(titleObjects, nullptr, nullptr);
}

GameApp::~GameApp() {
  FreePlayScene();
  FreeTitleScene();
  delete camera;
  camera = nullptr;
  delete g_font;
  // The lists are gone; nothing may print through them or reach the font again.
  g_font = nullptr;
  g_fontBase = 0;
  // While the window's context is still current: the pictures are its objects.
  for (unsigned int* banner : {&gameOverBanner, &victoryBanner, &pausedBanner, &hudWords}) {
    FreeTexture(*banner);
    *banner = 0;
  }
  FreeTextureTable();
  delete textureLoader;
  textureLoader = nullptr;
  if (ownsTrigTables) {
    delete[] g_cosTable;
    delete[] g_sinTable;
    g_cosTable = g_sinTable = nullptr;
    ownsTrigTables = false;
  }
}

void GameApp::RequireObjects(WorldObject* objects, const char* path) {
  if (objects) return;
  EndOnFileFault(path, path, "화일 읽기 실패", listFault.empty() ? nullptr : listFault.c_str());
}

WorldObject* GameApp::LoadObjectList(const char* path) {
  listFault.clear();
  return ReadObjectList(path, &listFault);
}

void GameApp::DrawFrame() {
  (this->*onDraw)();
  DrawPauseNotice();
}
void GameApp::KeyDown(uint32_t key) { (this->*onKeyDown)(key); }
void GameApp::KeyUp(uint32_t key) { (this->*onKeyUp)(key); }

void GameApp::StartPlay() {
  // Nothing refers to the last play scene once this one replaces it.
  FreePlayScene();
  if (playPause.paused) playPause.Resume(timeGetTime());
  shellList = new ShellList;
  playGround = new Ground;
  playGround->Load(kPlayGround);
  playObjects = LoadObjectList(kPlayList);
  RequireObjects(playObjects, kPlayList);
  camera->SetTarget(playObjects);
  camera->viewMode = kChaseView;
  shellList->SetWorld(playGround, playObjects);
  playModels = new ModelCache;
  for (WorldObject* o = playObjects; o; o = o->next) {
    o->models = playModels;
    o->Start(playObjects, playGround, shellList);
  }
  hud::ResetEvents(hudEvents, playObjects);
}

void GameApp::FreePlayScene() {
  FreeObjectList(playObjects);
  playObjects = nullptr;
  // After the objects, which only borrowed the models.
  delete playModels;
  playModels = nullptr;
  // The ground and the list free what they hold as they go.
  delete playGround;
  playGround = nullptr;
  delete shellList;
  shellList = nullptr;
}

void GameApp::FreeTitleScene() {
  FreeObjectList(titleObjects);
  titleObjects = nullptr;
  delete titleModels;
  titleModels = nullptr;
  delete titleGround;
  titleGround = nullptr;
}

void GameApp::InstallTitleMode(int32_t selection) {
  onDraw = &GameApp::DrawTitle;
  menuSelection = selection;
  onKeyDown = &GameApp::TitleKeyDown;
  onKeyUp = &GameApp::IgnoreKey;
}

void GameApp::InstallPlayMode() {
  menuSelection = 0;
  onDraw = &GameApp::DrawPlay;
  onKeyDown = &GameApp::PlayKeyDown;
  onKeyUp = &GameApp::PlayKeyUp;
}

void GameApp::InstallGameOverMode() {
  // The menu ignores key releases: what the player held is stopped here instead.
  if (playObjects) playObjects->HaltCommands();
  onDraw = &GameApp::DrawGameOver;
  menuSelection = 1;
  onKeyDown = &GameApp::GameOverKeyDown;
  onKeyUp = &GameApp::IgnoreKey;
  camera->SetTarget(playObjects);
  camera->viewMode = kGameOverView;
}

void GameApp::InstallVictoryMode() {
  // The tank stays live under the banner: it must not drive on with a key held at the win.
  if (playObjects) playObjects->HaltCommands();
  onDraw = &GameApp::DrawVictory;
  menuSelection = 1;
  onKeyDown = &GameApp::VictoryKeyDown;
  onKeyUp = &GameApp::IgnoreKey;
  camera->SetTarget(playObjects);
  camera->viewMode = kVictoryView;
}

void GameApp::CheckGameOver() {
  if (playObjects && playObjects->state == kDestroyed) InstallGameOverMode();
}

void GameApp::CheckVictory() {
  // A game over in the same frame comes first; a list with no enemy is never won.
  if (!playObjects || playObjects->state == kDestroyed || !playObjects->next) return;
  for (WorldObject* o = playObjects->next; o; o = o->next) {
    if (o->state != kDestroyed) return;
  }
  InstallVictoryMode();
}

void GameApp::LoadBanners() {
  // Beyond the six textures: an absent banner is no fault and shows no box, while
  // whatever else stands in its place (a broken picture, a folder, a pipe, a device)
  // is reported like any texture. Only the texture loader's bounded open reads it.
  auto load = [this](const char* path) -> unsigned int {
    if (!platform::DataPathExists(path)) return 0;
    return textureLoader->LoadTexture(path);
  };
  gameOverBanner = load(kGameOverBanner);
  victoryBanner = load(kVictoryBanner);
  pausedBanner = load(kPausedBanner);
  hudWords = load(kAdditionWords);
}

void GameApp::ToggleMenu() { menuSelection = menuSelection == 1 ? 0 : 1; }

void GameApp::CloseWindow() { DestroyWindow(g_hWnd); }

void GameApp::MenuKeyDown(uint32_t key) {
  if (IsMenuToggleKey(key)) {
    ToggleMenu();
  } else if (key == VK_RETURN) {
    if (menuSelection == 1) {
      InstallPlayMode();
      StartPlay();
    } else {
      CloseWindow();
    }
  } else if (key == VK_ESCAPE) {
    CloseWindow();
  }
}

void GameApp::TitleKeyDown(uint32_t key) { MenuKeyDown(key); }
void GameApp::GameOverKeyDown(uint32_t key) { MenuKeyDown(key); }
void GameApp::VictoryKeyDown(uint32_t key) { MenuKeyDown(key); }

void GameApp::PlayKeyDown(uint32_t key) {
  if (key == kPauseKey) {
    TogglePause();
    return;
  }
  if (key == VK_ESCAPE) {
    if (playPause.paused) playPause.Resume(timeGetTime());
    InstallTitleMode(0);
    camera->SetTarget(titleObjects);
    camera->viewMode = kTitleView;
    return;
  }
  // A paused world takes no orders; releases still reach it.
  if (playPause.paused) return;
  const int command = CommandFor(kPlayKeyDown, key);
  if (command != CmdNone && playObjects) playObjects->Enqueue(command);
}

void GameApp::PlayKeyUp(uint32_t key) {
  const int command = CommandFor(kPlayKeyUp, key);
  if (command != CmdNone && playObjects) playObjects->Enqueue(command);
}

void GameApp::IgnoreKey(uint32_t) {}

void GameApp::LoseFocus() {
  if (onDraw != &GameApp::DrawPlay || playPause.paused) return;
  TogglePause();
}

void GameApp::TogglePause() {
  const uint32_t now = timeGetTime();
  if (playPause.paused) {
    playPause.Resume(now);
    return;
  }
  playPause.Pause(now);
  // Keys held now are let go: their releases may never come, or come to another window.
  if (playObjects) playObjects->HaltCommands();
}
