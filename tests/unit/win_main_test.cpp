// Program entry: the palette arithmetic, the window procedure's message table,
// the pixel-format failures, the message loop and the whole WinMain in-process.
#include "app/win_main.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "common/globals.h"
#include "fixtures/app/app_fixture.h"
#include "support/gl_context.h"
#include "support/message_boxes.h"

namespace {

// Checks program entry from its smallest parts up to a whole run: palettes are built from
// hand-made pixel formats, messages go straight to the window procedure, and the loop and WinMain
// run against scripted events. State passes through the program's own globals and the platform
// hooks, so the fixtures reset what they touch before the next test reads it. Failures that end
// the process run in a child, where the exit code and the printed box are the evidence. The format
// built here packs an index as red in bits 0-2, green in bits 3-5 and blue in bits 6-7.
PIXELFORMATDESCRIPTOR Indexed332() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.dwFlags = PFD_NEED_PALETTE;
  pfd.cColorBits = 8;
  pfd.cRedBits = 3;
  pfd.cRedShift = 0;
  pfd.cGreenBits = 3;
  pfd.cGreenShift = 3;
  pfd.cBlueBits = 2;
  pfd.cBlueShift = 6;
  return pfd;
}

TEST(BuildPalette, SpreadsEachChannelEvenlyOverItsBitField) {
  LOGPALETTE* p = BuildPalette(Indexed332());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->palVersion, 0x300);
  // Fatal on a mismatch, because the cases below index as far as entry 255.
  ASSERT_EQ(p->palNumEntries, 256);
  struct Case {
    int index;
    int r, g, b;
  };
  // A field value scales to value * 255 / largest value, with the fraction dropped. Red 6 of 7
  // gives 218.57, so 218; red 1 of 7 gives 36; blue has two bits, so 1 of 3 gives 85 and 2 of 3
  // gives 170. Index 0x08 is green 1, because green starts at bit 3.
  const Case cases[] = {
      {0x00, 0, 0, 0},       {0x07, 255, 0, 0}, {0x38, 0, 255, 0}, {0xC0, 0, 0, 255},
      {0xFF, 255, 255, 255}, {0x01, 36, 0, 0},  {0x08, 0, 36, 0},  {0x40, 0, 0, 85},
      {0x06, 218, 0, 0},     {0x80, 0, 0, 170},
  };
  for (const Case& c : cases) {
    const PALETTEENTRY& e = p->palPalEntry[c.index];
    EXPECT_EQ(e.peRed, c.r) << c.index;
    EXPECT_EQ(e.peGreen, c.g) << c.index;
    EXPECT_EQ(e.peBlue, c.b) << c.index;
    EXPECT_EQ(e.peFlags, 0) << c.index;
  }
  // The caller owns the palette and releases it with free, not delete.
  std::free(p);
}

TEST(BuildPalette, FormatsThatNeedNoneOrCannotHaveOneGetNone) {
  PIXELFORMATDESCRIPTOR trueColour = Indexed332();
  // Only the flags change and the depth stays at 8 bits, so the missing PFD_NEED_PALETTE alone
  // must be enough to refuse.
  trueColour.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  EXPECT_EQ(BuildPalette(trueColour), nullptr);
  PIXELFORMATDESCRIPTOR deep = Indexed332();
  deep.cColorBits = 32;  // 1 << 32 entries would not even be a number
  EXPECT_EQ(BuildPalette(deep), nullptr);
}

// A size or shift of 31 or more would shift by as much (undefined); such a format gets no
// palette. 30 still builds one.
TEST(BuildPalette, ChannelSizesOrShiftsOfThirtyOneOrMoreGetNone) {
  // Each row changes one field of a format that otherwise builds, so a null result can only come
  // from that field. The member pointer lets one loop cover sizes and shifts alike.
  struct Case {
    BYTE PIXELFORMATDESCRIPTOR::*field;
    BYTE value;
    bool built;
  };
  const Case cases[] = {
      {&PIXELFORMATDESCRIPTOR::cRedBits, 31, false},
      {&PIXELFORMATDESCRIPTOR::cRedShift, 32, false},
      {&PIXELFORMATDESCRIPTOR::cGreenBits, 255, false},
      {&PIXELFORMATDESCRIPTOR::cGreenShift, 31, false},
      {&PIXELFORMATDESCRIPTOR::cBlueBits, 40, false},
      {&PIXELFORMATDESCRIPTOR::cBlueShift, 200, false},
      {&PIXELFORMATDESCRIPTOR::cRedShift, 30, true},
      {&PIXELFORMATDESCRIPTOR::cBlueBits, 30, true},
  };
  for (const Case& c : cases) {
    PIXELFORMATDESCRIPTOR pfd = Indexed332();
    pfd.*c.field = c.value;
    LOGPALETTE* p = BuildPalette(pfd);
    EXPECT_EQ(p != nullptr, c.built) << static_cast<int>(c.value);
    // Refused rows pass null here, which free accepts.
    std::free(p);
  }
}

// A channel of zero bits has a largest value of (1 << 0) - 1 = 0, so scaling by it would divide by
// zero. The other channels must still come out in full, as red does at index 0x07.
TEST(BuildPalette, AChannelWithoutBitsStaysDark) {
  PIXELFORMATDESCRIPTOR pfd = Indexed332();
  pfd.cGreenBits = 0;
  LOGPALETTE* p = BuildPalette(pfd);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(p->palPalEntry[i].peGreen, 0) << i;
  EXPECT_EQ(p->palPalEntry[0x07].peRed, 255);
  std::free(p);
}

// The window procedure on a bare context, with the globals set by hand.
class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A real context is current in every test here, so GL calls and queries work even while g_hRC
    // is null. The procedure sees only g_hRC, which lets a test choose whether a context seems to
    // exist.
    ASSERT_TRUE(testing_gl::MakeCurrent());
    g_width = 800;
    g_height = 600;
    g_app = nullptr;
    g_hDC = GetDC(nullptr);
    g_hRC = nullptr;
    g_hPalette = nullptr;
  }
  void TearDown() override {
    // A palette must be out of the device context before it is deleted, so the selection is undone
    // first.
    if (g_hPalette) {
      SelectPalette(g_hDC, nullptr, FALSE);
      DeleteObject(g_hPalette);
    }
    g_hPalette = nullptr;
    g_hRC = nullptr;
    g_hDC = nullptr;
  }
  // Any non-null value: the procedure only asks whether a context exists.
  static HGLRC SomeContext() { return reinterpret_cast<HGLRC>(&g_width); }
  // Two distinct non-null values standing for windows. They are addresses of globals, so they
  // serve for comparison and not as real windows.
  static HWND Self() { return reinterpret_cast<HWND>(&g_height); }
  static HWND Other() { return reinterpret_cast<HWND>(&g_hDC); }
};

TEST_F(WindowProcTest, SizeSetsUpTheGLStateOnlyOnceTheContextExists) {
  // A viewport and a lighting state the setup would not leave behind, so the first WM_SIZE can be
  // seen to change nothing.
  glViewport(0, 0, 10, 10);
  glDisable(GL_LIGHTING);
  EXPECT_EQ(WindowProc(Self(), WM_SIZE, SIZE_RESTORED, (50 << 16) | 100), 0);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 10) << "no context yet: nothing of its own";
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

  g_hRC = SomeContext();
  // Whatever size the message carries, the drawing size stays 800 x 600.
  EXPECT_EQ(WindowProc(Self(), WM_SIZE, SIZE_RESTORED, (50 << 16) | 100), 0);
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[0], 0);
  EXPECT_EQ(vp[1], 0);
  EXPECT_EQ(vp[2], 800);
  EXPECT_EQ(vp[3], 600);

  GLfloat projection[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  // The half angle is 35 degrees, a 70 degree vertical field of view, so f is about 1.428 and the
  // horizontal scale about 1.071 at 4:3. The matrix is column-major: with near 100 and far 80000,
  // element 10 is -80100 / 79900, about -1.0025, and element 14 about -200.25.
  const float f = 1.0f / std::tan(35.0f * 3.14159265f / 180.0f);
  EXPECT_NEAR(projection[0], f / (800.0f / 600.0f), 1e-4);
  EXPECT_NEAR(projection[5], f, 1e-4);
  EXPECT_NEAR(projection[10], -(80000.0f + 100.0f) / (80000.0f - 100.0f), 1e-5);
  EXPECT_NEAR(projection[14], -2.0f * 80000.0f * 100.0f / (80000.0f - 100.0f), 1e-1);

  // Modelview must be the mode left selected, or later transforms would multiply into the
  // projection.
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  for (GLenum cap :
       {GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_CULL_FACE})
    EXPECT_TRUE(glIsEnabled(cap)) << cap;
  GLfloat ambient[4];
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[0], 0.1f);
  GLint env = 0, wrap = 0, filter = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  // GL's own defaults are GL_REPEAT for wrapping and a mipmapped minifying filter, so neither
  // value expected below is that of an untouched texture.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(env, GL_MODULATE);
  EXPECT_EQ(wrap, GL_CLAMP);
  EXPECT_EQ(filter, GL_NEAREST);
}

TEST_F(WindowProcTest, PaletteMessagesRealizeOnlyAnExistingPaletteChangedByOthers) {
  // `changer` travels in wParam, which for WM_PALETTECHANGED names the window that realized its
  // palette. Answering one's own change would realize again and set off another such message.
  struct Case {
    const char* name;
    bool context, palette;
    UINT msg;
    HWND changer;
    LRESULT result;
    int realizations;
  };
  const Case cases[] = {
      {"query, palette", true, true, WM_QUERYNEWPALETTE, nullptr, 1, 1},
      {"query, no palette", true, false, WM_QUERYNEWPALETTE, nullptr, 0, 0},
      {"query, no context", false, true, WM_QUERYNEWPALETTE, nullptr, 0, 0},
      {"changed by another window", true, true, WM_PALETTECHANGED, Other(), 0, 1},
      {"changed by this window", true, true, WM_PALETTECHANGED, Self(), 0, 0},
      {"changed, no palette", true, false, WM_PALETTECHANGED, Other(), 0, 0},
  };
  for (const Case& c : cases) {
    LOGPALETTE one{0x300, 1, {{9, 9, 9, 0}}};
    HPALETTE palette = CreatePalette(&one);
    // The palette is made in every case but handed to the procedure only in some, so its
    // realization count can be read either way.
    g_hPalette = c.palette ? palette : nullptr;
    g_hRC = c.context ? SomeContext() : nullptr;
    // Starts with the palette unselected, so finding it selected afterwards is the procedure's
    // doing.
    SelectPalette(g_hDC, nullptr, FALSE);
    EXPECT_EQ(WindowProc(Self(), c.msg, reinterpret_cast<WPARAM>(c.changer), 0), c.result)
        << c.name;
    EXPECT_EQ(platform::PaletteRealizations(palette), c.realizations) << c.name;
    if (c.realizations) {
      EXPECT_EQ(platform::SelectedPalette(g_hDC), palette) << c.name;
    }
    SelectPalette(g_hDC, nullptr, FALSE);
    DeleteObject(palette);
    // Cleared once the palette is deleted, or TearDown would delete it a second time.
    g_hPalette = nullptr;
  }
}

TEST_F(WindowProcTest, KeysWithoutAnApplicationReachNothing) {
  MSG queued;
  // Empties the queue of whatever earlier tests left, so that the final check sees only what these
  // calls posted.
  while (PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE)) {
  }
  // The last code, 0xFFFF, lies beyond the one-byte range of virtual keys and must pass through as
  // quietly as the real ones.
  for (UINT msg : {WM_KEYDOWN, WM_KEYUP})
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}, WPARAM{0xFFFF}})
      EXPECT_EQ(WindowProc(Self(), msg, key, 0), 0) << msg << " " << key;
  // A key still held when the keyboard goes is let go, to no one either.
  EXPECT_EQ(WindowProc(Self(), WM_KEYDOWN, VK_UP, 0), 0);
  EXPECT_EQ(WindowProc(Self(), WM_KILLFOCUS, 0, 0), 0);
  // Nothing was made to receive them and nothing was sent on: no close, no quit, no key.
  EXPECT_EQ(g_app, nullptr);
  EXPECT_FALSE(PeekMessageA(&queued, nullptr, 0, 0, PM_NOREMOVE)) << "message " << queued.message;
}

TEST_F(WindowProcTest, TrueColourFormatsLeaveThePaletteNull) {
  WNDCLASSA wc{};
  // The default procedure keeps the program's own WM_CREATE handling out, so the two setup calls
  // below act alone.
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "PaletteProbe";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "PaletteProbe", "p", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  HDC dc = GetDC(hwnd);
  SetupPixelFormat(dc);
  // Shows that a format was really set, so the null palette below is not merely the result of
  // having none.
  EXPECT_NE(GetPixelFormat(dc), 0);
  SetupPalette(dc);
  EXPECT_EQ(g_hPalette, nullptr);
  DestroyWindow(hwnd);
}

// The window that SetupPixelFormat's boxes belong to is the device context's.
void FailPixelFormat(bool choose, bool set) {
  platform::SetMessageBoxHook(testing_boxes::PrintBox);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "FormatProbe";
  RegisterClassA(&wc);
  g_hWnd = CreateWindowExA(0, "FormatProbe", "p", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                           nullptr);
  platform::FailPixelFormat(choose, set);
  SetupPixelFormat(GetDC(g_hWnd));
  // Reached only if the setup returns. Code 5 differs from the expected 1, so a failure that does
  // not end the program is caught.
  std::_Exit(5);
}

TEST(SetupPixelFormat, FailuresShowTheirBoxAndEndWithExitCode1) {
  // The child starts the test binary afresh instead of carrying on from a fork of this process,
  // with whatever threads and state it holds.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailPixelFormat(true, false), ::testing::ExitedWithCode(1),
              "box <ChoosePixelFormat failed\\.> <Error> 0 owned");
  EXPECT_EXIT(FailPixelFormat(false, true), ::testing::ExitedWithCode(1),
              "box <SetPixelFormat failed\\.> <Error> 0 owned");
}

// A context that cannot be made ends the program with its reason in a box.
void FailContext() {
  platform::SetMessageBoxHook(testing_boxes::PrintBox);
  platform::FailContextCreation(true);
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = "ContextProbe";
  RegisterClassA(&wc);
  // WM_CREATE reaches WindowProc inside this call, so the refused context ends the process before
  // the call returns.
  CreateWindowExA(0, "ContextProbe", "p", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                  nullptr);
  std::_Exit(5);
}

TEST(WindowProc, AContextThatCannotBeMadeShowsTheReasonAndEndsWithExitCode1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FailContext(), ::testing::ExitedWithCode(1),
              "box <The OpenGL context could not be created: the test refused a context> "
              "<Error> 16 unowned");
}

// The loop, driven by posted messages and a scripted idle handler.
std::vector<std::string> g_events;
int g_idleCalls = 0;
// The idle handler takes no arguments, so the window it posts to is kept here.
HWND g_loopWindow = nullptr;

LRESULT LoopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) g_events.push_back("key " + std::to_string(wParam));
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The first frame posts a key and the third asks to quit with code 9; the second does nothing, to
// show that frames go on with an empty queue.
void ScriptedIdle() {
  ++g_idleCalls;
  g_events.push_back("frame");
  if (g_idleCalls == 1) PostMessageA(g_loopWindow, WM_KEYDOWN, 'A', 0);
  if (g_idleCalls == 3) PostQuitMessage(9);
}

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LoopProc;
    wc.lpszClassName = "LoopProbe";
    RegisterClassA(&wc);
    g_loopWindow = CreateWindowExA(0, "LoopProbe", "l", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(g_loopWindow, nullptr);
    g_events.clear();
    g_idleCalls = 0;
  }
  void TearDown() override {
    // The handler goes first, then the window, and the queue is drained last, so that no key or
    // quit message reaches the next test's loop.
    g_idleHandler = nullptr;
    DestroyWindow(g_loopWindow);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(MessageLoopTest, FramesRunBetweenMessagesAndAWaitingMessageWins) {
  g_idleHandler = ScriptedIdle;
  PostMessageA(g_loopWindow, WM_KEYDOWN, 'S', 0);
  EXPECT_EQ(RunMessageLoop(), 9);
  // 'S' (83) was waiting before the loop began, so it precedes any frame. 'A' (65), posted by the
  // first frame, is handled before the second, and the quit from the third allows no fourth.
  EXPECT_EQ(g_events, (std::vector<std::string>{"key 83", "frame", "key 65", "frame", "frame"}));
}

// Takes itself out so that no further frame is due and the loop turns to GetMessage, whose next
// call is set to fail. GetMessage reports an error as -1, which a plain test for non-zero would
// take for a message.
void FailOnce() {
  g_idleHandler = nullptr;
  platform::FailNextGetMessage();
}

TEST_F(MessageLoopTest, AnErrorFromGetMessageEndsTheLoopLikeQuit) {
  g_idleHandler = FailOnce;
  // Leaves 83 as the last wParam retrieved, so a loop that returned a stale message would give 83
  // rather than 0.
  PostMessageA(g_loopWindow, WM_KEYDOWN, 'S', 0);
  // Not the key code of the last message retrieved: the error counts as a quit.
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"key 83"}));
}

// The whole program in-process: the third frame presses Esc on the title.
int g_ticks = 0;
// Counts clock readings, not frames. The readings are 1016, 1032 and 1048, 16 ms apart, and Esc is
// posted during the third.
DWORD PressEscOnThirdFrame() {
  if (++g_ticks == 3) PostMessageA(g_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  return 1000u + 16u * static_cast<DWORD>(g_ticks);
}

TEST(WinMain, TitleEscClosesTheWindowAndTheProgramReturns0WithoutAnotherFrame) {
  testing_boxes::Scope boxes;
  // SDL's dummy driver lets the program open its sound without an audio device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The change holds for the whole process and must come before WinMain, so that relative paths
  // resolve in the fixture's directory.
  ASSERT_EQ(chdir(app_fixture::WorkingDirectory().c_str()), 0);
  g_ticks = 0;
  platform::SetClockHook(PressEscOnThirdFrame);
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  platform::SetClockHook(nullptr);
  // The stamp before the loop and two frames; the Esc posted in the second is
  // handled before a third could run.
  EXPECT_EQ(g_ticks, 3);
  EXPECT_EQ(g_app, nullptr);
  EXPECT_EQ(g_hRC, nullptr);
  // g_hWnd still holds the old handle; destroying it again fails because the window is already
  // gone.
  EXPECT_FALSE(DestroyWindow(g_hWnd));
  // The streamed text is evaluated only when the check fails, so the first box is not read from an
  // empty list.
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
}

}  // namespace
