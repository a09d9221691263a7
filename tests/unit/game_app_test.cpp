// GameApp in-process on a fixture working directory: construction, the modes,
// every key table and the transitions between them.
#include "app/game_app.h"

#include <gtest/gtest.h>

#include "app/bitmap_font.h"
#include "common/globals.h"
#include "fixtures/app/app_fixture.h"
#include "support/message_boxes.h"
#include "world/camera.h"
#include "world/object_list.h"
#include "world/turret.h"

namespace {

using Handler = void (GameApp::*)(uint32_t);
using Draw = void (GameApp::*)();

// These tests drive the live g_app, which they expect to find on the title menu with selection 1.
// Most of them press keys through KeyDown and KeyUp, draw frames where a mode change needs one,
// then read back the mode or the player's command queue.
class GameAppTest : public app_fixture::GameWindow {
 protected:
  // Looks g_app up afresh on each call, so it must not be used once a key has closed the window
  // and g_app has become null.
  GameApp& app() { return *g_app; }

  // A mode is the draw, key-down and key-up handlers together with the menu selection and the
  // camera's view mode and target. Checking them as one set catches a switch that changes only
  // some of them.
  void ExpectMode(Draw draw, Handler down, Handler up, int selection, int viewMode,
                  WorldObject* target) {
    EXPECT_TRUE(app().onDraw == draw);
    EXPECT_TRUE(app().onKeyDown == down);
    EXPECT_TRUE(app().onKeyUp == up);
    EXPECT_EQ(app().menuSelection, selection);
    EXPECT_EQ(app().camera->viewMode, viewMode);
    EXPECT_EQ(app().camera->target, target);
  }

  // Works only from a menu with selection 1, because Enter on selection 0 quits. Tests that start
  // play repeatedly call InstallTitleMode(1) first. A failed ASSERT here leaves this helper, not
  // the calling test.
  void StartPlay() {
    ASSERT_EQ(app().menuSelection, 1);
    app().KeyDown(VK_RETURN);
    ASSERT_NE(app().playObjects, nullptr);
  }

  // Everything the player's tank has been told since the last call, oldest first.
  std::vector<int> DrainQueue() {
    std::vector<int> codes;
    // Dequeue answers CmdNone on an empty queue, which ends the loop. The queue is therefore empty
    // afterwards, and tests also call this just to discard what came before their own keys.
    for (int c = app().playObjects->Dequeue(); c != CmdNone; c = app().playObjects->Dequeue())
      codes.push_back(c);
    return codes;
  }
};

TEST_F(GameAppTest, ConstructionInstallsTitleModeOnTheFirstTitleObject) {
  ExpectMode(&GameApp::DrawTitle, &GameApp::TitleKeyDown, &GameApp::IgnoreKey, 1, 3,
             app().titleObjects);
  EXPECT_EQ(app().farDistance, 100000.0f);
  ASSERT_NE(app().titleObjects, nullptr);
  EXPECT_EQ(app().titleObjects->controlMode, 2);
  EXPECT_EQ(app().playObjects, nullptr);
  EXPECT_NE(app().titleGround, nullptr);
  EXPECT_NE(g_sinTable, nullptr);
  EXPECT_NE(g_cosTable, nullptr);
  ASSERT_NE(g_font, nullptr);
  EXPECT_NE(g_fontBase, 0u);
  EXPECT_EQ(g_fontBase, g_font->listBase);
  // The streamed text is evaluated only when the expectation fails, so element 0 is never read
  // from an empty list.
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
}

TEST_F(GameAppTest, MenuKeysToggleTheSelectionAndOtherKeysDoNothing) {
  const uint32_t toggles[] = {VK_CLEAR,   VK_PRIOR,   VK_NEXT,   VK_END,  VK_HOME,
                              VK_LEFT,    VK_UP,      VK_RIGHT,  VK_DOWN, VK_NUMPAD0,
                              VK_NUMPAD1, VK_NUMPAD5, VK_NUMPAD9};
  for (uint32_t key : toggles) {
    const int before = app().menuSelection;
    app().KeyDown(key);
    // There are two items, 0 and 1, so every menu key flips between them whatever its direction.
    // Thirteen flips from 1 end on 0, where the inert keys below are then tried.
    EXPECT_EQ(app().menuSelection, 1 - before) << "key " << key;
  }
  // Letters and Space are commands in play and must not act here; 0, 0xFF and 0xFFFFFFFF try the
  // extremes of the key value.
  const uint32_t inert[] = {'A', 'W', VK_SPACE, VK_TAB, VK_INSERT, VK_F1, 0, 0xFF, 0xFFFFFFFFu};
  for (uint32_t key : inert) {
    const int before = app().menuSelection;
    app().KeyDown(key);
    app().KeyUp(key);
    EXPECT_EQ(app().menuSelection, before) << "key " << key;
    EXPECT_TRUE(app().onDraw == &GameApp::DrawTitle);
  }
}

TEST_F(GameAppTest, EnterOnTheFirstItemStartsPlayBehindThePlayersTank) {
  StartPlay();
  // Starting play leaves the selection at 0, and the camera follows the head of the play list,
  // which is the player's tank.
  ExpectMode(&GameApp::DrawPlay, &GameApp::PlayKeyDown, &GameApp::PlayKeyUp, 0, 1,
             app().playObjects);
  EXPECT_NE(app().shellList, nullptr);
  EXPECT_NE(app().playGround, nullptr);
}

TEST_F(GameAppTest, EnterOnTheSecondItemAndEscCloseTheWindow) {
  for (bool useEsc : {false, true}) {
    // The first pass uses the fixture's window. The second needs a new one, since the first pass
    // closed its window and cleared g_hWnd.
    if (!g_hWnd) CreateGame();
    // The selection starts at 1, so a single arrow moves it to 0, the item that quits.
    if (!useEsc) app().KeyDown(VK_DOWN);
    g_app->KeyDown(useEsc ? VK_ESCAPE : VK_RETURN);
    EXPECT_EQ(g_app, nullptr);
    // g_hWnd still holds the old handle here, and DestroyWindow fails on a window that is already
    // gone.
    EXPECT_FALSE(DestroyWindow(g_hWnd)) << "window still exists";
    MSG msg;
    // GetMessageA returns 0 only for the quit message. Taking it off the queue also keeps it from
    // reaching the next pass.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0) << "quit message expected";
    EXPECT_EQ(msg.wParam, 0u);
    g_hWnd = nullptr;
  }
}

TEST_F(GameAppTest, EveryPlayKeyPushesItsCommandAndEveryReleaseItsStop) {
  StartPlay();
  struct Case {
    uint32_t key;
    int down, up;
  };
  // CmdNone in a column means that nothing may be queued for that press or release.
  const Case cases[] = {
      {VK_UP, CmdForward, CmdStopMove},
      {'W', CmdForward, CmdStopMove},
      {VK_NUMPAD8, CmdForward, CmdStopMove},
      {VK_DOWN, CmdBackward, CmdStopMove},
      {'X', CmdBackward, CmdStopMove},
      {VK_NUMPAD2, CmdBackward, CmdStopMove},
      {VK_RIGHT, CmdTurnRight, CmdStopTurn},
      {'D', CmdTurnRight, CmdStopTurn},
      {VK_NUMPAD6, CmdTurnRight, CmdStopTurn},
      {VK_LEFT, CmdTurnLeft, CmdStopTurn},
      {'A', CmdTurnLeft, CmdStopTurn},
      {VK_NUMPAD4, CmdTurnLeft, CmdStopTurn},
      {VK_PRIOR, CmdTurretRight, CmdStopTurret},
      {'E', CmdTurretRight, CmdStopTurret},
      {VK_NUMPAD9, CmdTurretRight, CmdStopTurret},
      {VK_HOME, CmdTurretLeft, CmdStopTurret},
      {'Q', CmdTurretLeft, CmdStopTurret},
      {VK_NUMPAD7, CmdTurretLeft, CmdStopTurret},
      {VK_SPACE, CmdFire, CmdNone},
      {'S', CmdSpare, CmdNone},
      {'C', CmdTurretCentre, CmdNone},
      // Keys that mean nothing in play, the menu's PgDn and End among them.
      {VK_NEXT, CmdNone, CmdNone},
      {VK_END, CmdNone, CmdNone},
      {VK_CLEAR, CmdNone, CmdNone},
      {VK_RETURN, CmdNone, CmdNone},
      {'Z', CmdNone, CmdNone},
      {0xFFFFFFFFu, CmdNone, CmdNone},
  };
  DrainQueue();
  for (const Case& c : cases) {
    app().KeyDown(c.key);
    app().KeyUp(c.key);
    std::vector<int> expected;
    // The expected list holds only real commands: VK_UP gives forward then stop, VK_SPACE gives
    // fire alone, and 'Z' gives an empty list.
    if (c.down != CmdNone) expected.push_back(c.down);
    if (c.up != CmdNone) expected.push_back(c.up);
    EXPECT_EQ(DrainQueue(), expected) << "key " << c.key;
  }
  EXPECT_TRUE(app().onDraw == &GameApp::DrawPlay);
}

TEST_F(GameAppTest, AutoRepeatOfAHeldKeyQueuesItsCommandOnce) {
  StartPlay();
  DrainQueue();
  // Five presses with no release between them stand for a held key; only the first may queue
  // CmdForward.
  for (int i = 0; i < 5; ++i) app().KeyDown(VK_UP);
  app().KeyUp(VK_UP);
  EXPECT_EQ(DrainQueue(), (std::vector<int>{CmdForward, CmdStopMove}));
}

TEST_F(GameAppTest, EscInPlayReturnsToTheTitleOnQuitSoEnterThenCloses) {
  StartPlay();
  WorldObject* scene = app().playObjects;
  app().KeyDown(VK_ESCAPE);
  ExpectMode(&GameApp::DrawTitle, &GameApp::TitleKeyDown, &GameApp::IgnoreKey, 0, 3,
             app().titleObjects);
  EXPECT_EQ(app().playObjects, scene) << "the play scene is kept";
  app().KeyUp(VK_UP);  // key-ups mean nothing on the title
  // The kept scene is still reachable through this pointer, so a stop pushed by the release would
  // show up in its queue.
  EXPECT_EQ(scene->Dequeue(), CmdNone);
  app().KeyDown(VK_RETURN);
  EXPECT_EQ(g_app, nullptr);
}

TEST_F(GameAppTest, EscInPlayThenAnArrowAndEnterStartsAFreshScene) {
  StartPlay();
  WorldObject* first = app().playObjects;
  app().KeyDown(VK_ESCAPE);
  // Esc left the selection at 0, where Enter would quit; the arrow flips it to 1 so that Enter
  // starts play.
  app().KeyDown(VK_UP);
  app().KeyDown(VK_RETURN);
  ExpectMode(&GameApp::DrawPlay, &GameApp::PlayKeyDown, &GameApp::PlayKeyUp, 0, 1,
             app().playObjects);
  // The old scene is compared by address only and is not read again.
  EXPECT_NE(app().playObjects, first);
}

TEST_F(GameAppTest, EveryEnemyDestroyedWithThePlayerAliveIsAVictory) {
  struct Case {
    const char* name;
    bool playerDestroyed;
    bool oneEnemyLeft;
    bool noEnemies;
    Draw expected;
  };
  // The second row fixes the precedence: when both sides fall in one frame, the game is over, not
  // won. The last row shows that an empty enemy list does not count as all destroyed.
  const Case cases[] = {
      {"every enemy destroyed", false, false, false, &GameApp::DrawVictory},
      {"the same frame destroys the player", true, false, false, &GameApp::DrawGameOver},
      {"one enemy left", false, true, false, &GameApp::DrawPlay},
      {"a list without enemies", false, false, true, &GameApp::DrawPlay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().InstallTitleMode(1);
    StartPlay();
    WorldObject* tank = app().playObjects;
    ASSERT_NE(tank->next, nullptr);
    if (c.noEnemies) {
      // Nothing else holds the enemies taken off the list.
      FreeObjectList(tank->next);
      // The link must be cut before the loop below and the next frame walk the list, or they would
      // follow freed objects.
      tank->next = nullptr;
    }
    for (WorldObject* o = tank->next; o; o = o->next) o->state = 1;
    // Runs after the loop that marks every enemy with state 1, so exactly the first enemy is put
    // back to 0.
    if (c.oneEnemyLeft) tank->next->state = 0;
    tank->state = c.playerDestroyed ? 1 : 0;
    // The outcome is decided while a frame is drawn, so setting the states alone does not change
    // the mode.
    DrawOneFrame();
    EXPECT_TRUE(app().onDraw == c.expected);
  }
}

// Both end screens switch once, orbit the player's tank with "start" lit, push no tank
// commands, toggle like any menu, and Enter plays a fresh scene.
TEST_F(GameAppTest, GameOverAndVictorySwitchOnceAndEnterStartsAFreshPlay) {
  struct Case {
    const char* name;
    void (*end)(WorldObject* tank);
    Draw draw;
    Handler keyDown;
    // The two keys flip the selection from 1 to 0 and back to 1, so that Enter afterwards starts
    // play instead of quitting.
    uint32_t toggle, toggleBack;
  };
  const Case cases[] = {
      {"game over", [](WorldObject* tank) { tank->state = 1; }, &GameApp::DrawGameOver,
       &GameApp::GameOverKeyDown, VK_NUMPAD3, VK_NUMPAD3},
      {"victory",
       [](WorldObject* tank) {
         for (WorldObject* o = tank->next; o; o = o->next) o->state = 1;
       },
       &GameApp::DrawVictory, &GameApp::VictoryKeyDown, VK_DOWN, VK_UP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().InstallTitleMode(1);
    StartPlay();
    WorldObject* tank = app().playObjects;
    c.end(tank);
    DrawOneFrame();
    ExpectMode(c.draw, c.keyDown, &GameApp::IgnoreKey, 1, 4, tank);
    app().KeyUp(VK_UP);  // stops of keys released on an end screen are never pushed
    // Space fires in play, so an empty queue afterwards shows that the play key table is no longer
    // in use.
    app().KeyDown(VK_SPACE);
    EXPECT_TRUE(DrainQueue().empty());
    DrawOneFrame();  // end-screen frames draw without switching again
    EXPECT_TRUE(app().onDraw == c.draw);

    app().KeyDown(c.toggle);
    EXPECT_EQ(app().menuSelection, 0);
    app().KeyDown(c.toggleBack);
    app().KeyDown(VK_RETURN);
    ExpectMode(&GameApp::DrawPlay, &GameApp::PlayKeyDown, &GameApp::PlayKeyUp, 0, 1,
               app().playObjects);
    // A new tank with state 0 shows that the scene was rebuilt; with the old one, the end
    // condition would still hold.
    EXPECT_NE(app().playObjects, tank);
    EXPECT_EQ(app().playObjects->state, 0);
  }
}

TEST_F(GameAppTest, TheFontIsDeletedWithTheApplication) {
  // Saved first because g_fontBase becomes 0 with the application, while glIsList needs the former
  // list number.
  const unsigned base = g_fontBase;
  ASSERT_NE(base, 0u);
  ASSERT_TRUE(glIsList(base));
  // The glyphs live in the lists: no font object stays behind in the window's context.
  EXPECT_EQ(platform::SelectedFont(g_hDC), nullptr);
  // Removes the application but leaves the window and its GL context, so the lists can still be
  // queried and WindowProc still be called.
  DestroyGameApp();
  EXPECT_FALSE(glIsList(base));
  EXPECT_EQ(g_font, nullptr);
  EXPECT_EQ(g_fontBase, 0u);
  EXPECT_EQ(g_app, nullptr);
  // Keys after the application is gone reach nothing: Escape on the title menu would close
  // the window (and so post the quit message) if any application were still reached.
  MSG msg;
  // Empties the queue first, so that a message found after the key calls can only have come from
  // them.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  for (WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}}) {
    EXPECT_EQ(WindowProc(g_hWnd, WM_KEYDOWN, key, 0), 0);
    EXPECT_EQ(WindowProc(g_hWnd, WM_KEYUP, key, 0), 0);
  }
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "message " << msg.message;
  EXPECT_EQ(g_app, nullptr);
}

// Keys from the keyboard layer through the queue and the window procedure.
TEST_F(GameAppTest, KeyboardKeysReachTheModesThroughTheWindowProcedure) {
  auto press = [](const char* key, unsigned flags) {
    ASSERT_TRUE(platform::PushKeyEvent(g_hWnd, key, true, flags)) << key;
    ASSERT_TRUE(platform::PushKeyEvent(g_hWnd, key, false, flags)) << key;
    MSG msg;
    // PeekMessageA does not wait, so the rounds are bounded and the loop ends even if no message
    // arrives.
    for (int spins = 0; spins < 20; ++spins)
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
  };
  press("Keypad 2", 0);  // Num Lock off: the down arrow
  EXPECT_EQ(app().menuSelection, 0);
  press("Keypad 2", platform::kKeyNumLock);  // on: numpad 2, a menu key as well
  EXPECT_EQ(app().menuSelection, 1);
  press("Return", 0);
  ASSERT_TRUE(app().onDraw == &GameApp::DrawPlay);
  DrainQueue();
  press("Keypad 8", platform::kKeyNumLock);
  press("Space", 0);
  // Num Lock turns Keypad 8 into VK_NUMPAD8, which gives forward and stop; releasing Space adds
  // nothing.
  EXPECT_EQ(DrainQueue(), (std::vector<int>{CmdForward, CmdStopMove, CmdFire}));
}

// An object list without a first object ends the game with a box naming the file.
class EmptyListTest : public ::testing::Test {};

// Uses a plain test class because the window must be opened inside the child process, where the
// exit takes place.
TEST_F(EmptyListTest, TitleListWithoutObjectsEndsWithExitCode1) {
  // The threadsafe style runs the test binary again for the child, so the game starts there
  // without state left by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 3 means the directory could not be prepared and 4 that the window opened without
  // ending the game; only 1 passes. The pattern is matched against the child's stderr, and the
  // change of directory stays within the child.
  EXPECT_EXIT(
      {
        char pattern[] = "/tmp/tobrin-empty-XXXXXX";
        if (!mkdtemp(pattern) || chdir(pattern) != 0) std::_Exit(3);
        mkdir("obj-list", 0755);
        std::FILE* f = std::fopen("obj-list/demolist.txt", "w");
        std::fputs("title scene objects\n0\n", f);
        std::fclose(f);
        platform::SetMessageBoxHook(testing_boxes::PrintBox);
        app_fixture::OpenGameWindow();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(1), "box <obj-list/demolist.txt> ");
}

}  // namespace
