#include "app/game_app.h"

#include <cstdio>

#include "app/bitmap_font.h"
#include "assets/textures.h"
#include "common/globals.h"
#include "world/camera.h"
#include "world/ground.h"
#include "world/object_list.h"
#include "world/shell.h"
#include "world/turret.h"

namespace {
const char kTitleList[] = "obj-list/demolist.txt";
const char kPlayList[] = "obj-list/obj-list.txt";
const char kTitleGround[] = "obj/grd/demo-grd.txt";
const char kPlayGround[] = "obj/grd/grd1.txt";
const char kGameOverBanner[] = "menu/gameover.bmp";
const char kVictoryBanner[] = "menu/victory.bmp";
const char kAdditionWords[] = "menu/hud.bmp";
constexpr int kFontHeight = 20;
constexpr int kDisplayOnly = 2;
constexpr int kDestroyed = 1;
constexpr int kTitleView = 3;
constexpr int kChaseView = 1;
constexpr int kGameOverView = 4;
constexpr int kVictoryView = 4;  // the same orbit round the player's tank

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
  g_cosTable = BuildCosTable();
  g_sinTable = BuildSinTable();
  textureLoader = new TextureLoader;
  LoadTextureTable(*textureLoader);
  LoadBanners();
  LoadAdditionWords();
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
  titleObjects->Start(titleObjects, nullptr, nullptr);
}

GameApp::~GameApp() {
  delete camera;
  camera = nullptr;
  delete g_font;
  // The lists are gone; nothing may print through them or reach the font again.
  g_font = nullptr;
  g_fontBase = 0;
}

void GameApp::RequireObjects(WorldObject* objects, const char* path) {
  if (objects) return;
  MessageBoxA(g_hWnd, path, "화일 읽기 실패", MB_ICONHAND);
  ExitProcess(1);
}

WorldObject* GameApp::LoadObjectList(const char* path) { return ReadObjectList(path); }

void GameApp::DrawFrame() { (this->*onDraw)(); }
void GameApp::KeyDown(uint32_t key) { (this->*onKeyDown)(key); }
void GameApp::KeyUp(uint32_t key) { (this->*onKeyUp)(key); }

void GameApp::StartPlay() {
  // Nothing refers to the last play scene once this one replaces it.
  FreePlayScene();
  shellList = new ShellList;
  playGround = new Ground;
  playGround->Load(kPlayGround);
  playObjects = LoadObjectList(kPlayList);
  RequireObjects(playObjects, kPlayList);
  camera->SetTarget(playObjects);
  camera->viewMode = kChaseView;
  shellList->SetWorld(playGround, playObjects);
  for (WorldObject* o = playObjects; o; o = o->next) o->Start(playObjects, playGround, shellList);
  hud::ResetEvents(hudEvents, playObjects);
}

void GameApp::FreePlayScene() {
  while (playObjects) {
    WorldObject* next = playObjects->next;
    playObjects->FreeModels();
    delete playObjects;
    playObjects = next;
  }
  if (playGround) playGround->FreeMeshes();
  delete playGround;
  playGround = nullptr;
  if (shellList) shellList->FreeShells();
  delete shellList;
  shellList = nullptr;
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
  onDraw = &GameApp::DrawGameOver;
  menuSelection = 1;
  onKeyDown = &GameApp::GameOverKeyDown;
  onKeyUp = &GameApp::IgnoreKey;
  camera->SetTarget(playObjects);
  camera->viewMode = kGameOverView;
}

void GameApp::InstallVictoryMode() {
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
  // Beyond the six textures: an absent banner is no fault and shows no box, while a
  // banner file that is there but broken is reported like any texture.
  auto load = [this](const char* path) -> unsigned int {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return 0;
    std::fclose(file);
    return textureLoader->LoadTexture(path);
  };
  gameOverBanner = load(kGameOverBanner);
  victoryBanner = load(kVictoryBanner);
}

void GameApp::LoadAdditionWords() {
  std::FILE* file = std::fopen(kAdditionWords, "rb");
  if (!file) return;
  std::fclose(file);
  hudWords = textureLoader->LoadTexture(kAdditionWords);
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
  if (key == VK_ESCAPE) {
    InstallTitleMode(0);
    camera->SetTarget(titleObjects);
    camera->viewMode = kTitleView;
    return;
  }
  const int command = CommandFor(kPlayKeyDown, key);
  if (command != CmdNone && playObjects) playObjects->Enqueue(command);
}

void GameApp::PlayKeyUp(uint32_t key) {
  const int command = CommandFor(kPlayKeyUp, key);
  if (command != CmdNone && playObjects) playObjects->Enqueue(command);
}

void GameApp::IgnoreKey(uint32_t) {}
