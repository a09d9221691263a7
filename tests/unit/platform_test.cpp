// The platform layer on its own: window creation and destruction messages, the
// message queue, virtual keys from the keyboard, pixel formats, GL contexts,
// palettes and the clock.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing.h"
#include "platform/win.h"

namespace {

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// Filled in the order messages reach RecordingProc. Most tests clear it after Create, because
// WM_CREATE and WM_SIZE are already in it by then.
std::vector<Seen> g_seen;
LRESULT g_createResult = 0;
bool g_closeGoesToDefault = true;

// Records before it decides anything, so a refused or swallowed message still shows up in g_seen.
// What is not answered here goes to DefWindowProcW, which destroys the window on WM_CLOSE; the
// nested WM_DESTROY then lands after the WM_CLOSE.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back({msg, wParam, lParam});
  if (msg == WM_CREATE) return g_createResult;
  if (msg == WM_CLOSE && !g_closeGoesToDefault) return 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::vector<UINT> Messages() {
  std::vector<UINT> m;
  for (const Seen& s : g_seen) m.push_back(s.msg);
  return m;
}

class PlatformTest : public ::testing::Test {
 protected:
  // The globals outlive the fixture, so they are put back before each test. TearDown does not
  // unregister the class, so when several tests share a process, registering the same name again
  // has to succeed.
  void SetUp() override {
    g_seen.clear();
    g_createResult = 0;
    g_closeGoesToDefault = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "PlatformTest";
    ASSERT_NE(platform::RegisterClassUtf8(&wc), 0);
  }
  // Tests that see their window destroyed set hwnd to nullptr, so it is not destroyed twice here.
  // The drain follows the destruction so that nothing left in the queue reaches the next test.
  void TearDown() override {
    if (hwnd) DestroyWindow(hwnd);
    Drain();
  }

  HWND Create(int width = 320, int height = 200) {
    hwnd = platform::CreateWindowUtf8(0, "PlatformTest", "test", WS_POPUP, 0, 0, width, height,
                                      nullptr, nullptr, nullptr, nullptr);
    return hwnd;
  }

  // Dispatches everything waiting; returns the messages dispatched.
  std::vector<MSG> Drain() {
    std::vector<MSG> out;
    MSG msg;
    // One empty queue does not end the drain: twenty rounds of polling, without sleeping, give
    // messages that turn up late a chance to be dispatched too.
    for (int spins = 0; spins < 20; ++spins) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        out.push_back(msg);
        DispatchMessageW(&msg);
      }
    }
    return out;
  }

  HWND hwnd = nullptr;
};

TEST_F(PlatformTest, CreationDeliversCreateThenSizeBeforeReturning) {
  ASSERT_NE(Create(800, 600), nullptr);
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE}));
  // WM_SIZE packs the width into the low 16 bits of lParam and the height into the next 16: 800 by
  // 600 is 0x02580320.
  EXPECT_EQ(g_seen[1].lParam & 0xFFFF, 800);
  EXPECT_EQ((g_seen[1].lParam >> 16) & 0xFFFF, 600);
}

TEST_F(PlatformTest, CreationRefusedByTheProcedureYieldsNoWindow) {
  // Answering WM_CREATE with -1 cancels the creation. The window is still told WM_DESTROY but gets
  // no WM_SIZE, and the caller receives null, so TearDown has nothing to destroy.
  g_createResult = -1;
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

TEST_F(PlatformTest, UnknownClassYieldsNoWindow) {
  EXPECT_EQ(platform::CreateWindowUtf8(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(platform::CreateWindowUtf8(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr),
            nullptr);
}

TEST_F(PlatformTest, ShowingPaintsOnceAndDestroyDeliversDestroy) {
  ASSERT_NE(Create(), nullptr);
  g_seen.clear();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  // Nothing has been dispatched from the queue yet, so the paint must have been delivered by the
  // time UpdateWindow returns.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT}));
  Drain();  // the first exposure may ask for another paint
  g_seen.clear();
  Drain();
  // The streamed text is evaluated only when the check fails, so g_seen[0] is not read from an
  // empty vector.
  EXPECT_TRUE(g_seen.empty()) << "painted again without a reason: " << g_seen[0].msg;
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY}));
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_FALSE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
  hwnd = nullptr;
}

TEST_F(PlatformTest, CloseFromTheWindowManagerDestroysByDefault) {
  // The swallowed close runs first and leaves the window open, so the second round closes that
  // same window and Create is called only once.
  for (bool toDefault : {false, true}) {
    if (!hwnd) {
      ASSERT_NE(Create(), nullptr);
    }
    g_closeGoesToDefault = toDefault;
    g_seen.clear();
    ASSERT_TRUE(platform::PushCloseEvent(hwnd));
    Drain();
    if (toDefault) {
      EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
      EXPECT_FALSE(DestroyWindow(hwnd)) << "window still exists";
      hwnd = nullptr;
    } else {
      EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE}));
    }
  }
}

TEST_F(PlatformTest, AltF4IsASystemKeyThatCloses) {
  ASSERT_NE(Create(), nullptr);
  g_seen.clear();
  ASSERT_TRUE(platform::PushKeyEvent(hwnd, "F4", true, platform::kKeyAlt));
  Drain();
  // More messages may follow, so only the first three are checked. SetUp left g_closeGoesToDefault
  // true, which is why the close goes on to destroy the window.
  ASSERT_GE(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].msg, WM_SYSKEYDOWN);
  EXPECT_EQ(g_seen[0].wParam, VK_F4);
  EXPECT_EQ(g_seen[1].msg, WM_CLOSE);
  EXPECT_EQ(g_seen[2].msg, WM_DESTROY);
  hwnd = nullptr;
}

TEST_F(PlatformTest, KeysArriveAsVirtualKeyCodes) {
  ASSERT_NE(Create(), nullptr);
  using platform::kKeyNumLock;
  struct Case {
    const char* name;
    unsigned flags;
    UINT vk;
  };
  const Case cases[] = {
      {"A", 0, 'A'},
      {"Z", 0, 'Z'},
      {"0", 0, '0'},
      {"9", 0, '9'},
      {"Return", 0, VK_RETURN},
      {"Escape", 0, VK_ESCAPE},
      {"Space", 0, VK_SPACE},
      {"Up", 0, VK_UP},
      {"Down", 0, VK_DOWN},
      {"Left", 0, VK_LEFT},
      {"Right", 0, VK_RIGHT},
      {"PageUp", 0, VK_PRIOR},
      {"PageDown", 0, VK_NEXT},
      {"Home", 0, VK_HOME},
      {"End", 0, VK_END},
      {"Insert", 0, VK_INSERT},
      {"Delete", 0, VK_DELETE},
      {"F1", 0, VK_F1},
      {"F12", 0, VK_F12},
      {"Left Shift", 0, VK_SHIFT},
      {"Right Ctrl", 0, VK_CONTROL},
      {"Tab", 0, VK_TAB},
      {"Backspace", 0, VK_BACK},
      {";", 0, VK_OEM_1},
      // The keypad follows Num Lock.
      {"Keypad 8", kKeyNumLock, VK_NUMPAD8},
      {"Keypad 8", 0, VK_UP},
      {"Keypad 2", kKeyNumLock, VK_NUMPAD2},
      {"Keypad 2", 0, VK_DOWN},
      {"Keypad 4", 0, VK_LEFT},
      {"Keypad 6", 0, VK_RIGHT},
      {"Keypad 7", kKeyNumLock, VK_NUMPAD7},
      {"Keypad 7", 0, VK_HOME},
      {"Keypad 9", 0, VK_PRIOR},
      {"Keypad 1", 0, VK_END},
      {"Keypad 3", 0, VK_NEXT},
      {"Keypad 5", 0, VK_CLEAR},
      {"Keypad 5", kKeyNumLock, VK_NUMPAD5},
      {"Keypad 0", 0, VK_INSERT},
      {"Keypad 0", kKeyNumLock, VK_NUMPAD0},
      {"Keypad .", 0, VK_DELETE},
      {"Keypad .", kKeyNumLock, VK_DECIMAL},
      {"Keypad Enter", 0, VK_RETURN},
      {"Keypad +", 0, VK_ADD},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    ASSERT_TRUE(platform::PushKeyEvent(hwnd, c.name, true, c.flags)) << c.name;
    // The release carries the same flags as the press; otherwise Keypad 8 could go down as
    // VK_NUMPAD8 and come up as VK_UP.
    ASSERT_TRUE(platform::PushKeyEvent(hwnd, c.name, false, c.flags)) << c.name;
    Drain();
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP})) << c.name;
    EXPECT_EQ(g_seen[0].wParam, c.vk) << c.name << (c.flags ? " with Num Lock" : "");
    EXPECT_EQ(g_seen[1].wParam, c.vk) << c.name;
  }
}

TEST_F(PlatformTest, AutoRepeatIsDeliveredAsFurtherKeyDownsMarkedAsRepeats) {
  ASSERT_NE(Create(), nullptr);
  g_seen.clear();
  platform::PushKeyEvent(hwnd, "Up", true, 0);
  platform::PushKeyEvent(hwnd, "Up", true, platform::kKeyRepeat);
  platform::PushKeyEvent(hwnd, "Up", true, platform::kKeyRepeat);
  platform::PushKeyEvent(hwnd, "Up", false, 0);
  Drain();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}));
  // Bit 30 of lParam tells whether the key was already down before the message: clear on the first
  // press, set on repeats and on the release.
  const LPARAM previouslyDown = LPARAM{1} << 30;
  EXPECT_EQ(g_seen[0].lParam & previouslyDown, 0);
  EXPECT_NE(g_seen[1].lParam & previouslyDown, 0);
  EXPECT_NE(g_seen[3].lParam & previouslyDown, 0);
}

TEST_F(PlatformTest, KeysWithoutAVirtualCodeAreDropped) {
  ASSERT_NE(Create(), nullptr);
  g_seen.clear();
  // An unknown name is rejected at once, while a known key without a virtual code is accepted as
  // an event and then yields no message.
  EXPECT_FALSE(platform::PushKeyEvent(hwnd, "NoSuchKey", true, 0));
  ASSERT_TRUE(platform::PushKeyEvent(hwnd, "AudioMute", true, 0));
  Drain();
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(PlatformTest, QueueKeepsOrderPeekLeavesAndQuitEndsGetMessage) {
  ASSERT_NE(Create(), nullptr);
  Drain();
  PostMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  PostMessageW(hwnd, WM_KEYUP, 'A', 0);
  PostQuitMessage(7);
  MSG msg{};
  // PM_NOREMOVE leaves the message in the queue, so the GetMessageW below returns the same
  // WM_KEYDOWN.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.hwnd, hwnd);
  // Translating puts no character message ahead of the queue: the next one fetched is still the
  // WM_KEYUP.
  EXPECT_TRUE(TranslateMessage(&msg));
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_KEYUP);
  // GetMessageW returns 0 for WM_QUIT, with the exit code in wParam, once the posted messages have
  // been taken. Fetching it removes it, so the next peek finds nothing.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));

  platform::FailNextGetMessage();
  // -1 means an error, not the end: a message loop that only tests for non-zero would carry on
  // after it.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
  EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
}

TEST_F(PlatformTest, MessagesOfADestroyedWindowAreDropped) {
  ASSERT_NE(Create(), nullptr);
  Drain();
  PostMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  DestroyWindow(hwnd);
  hwnd = nullptr;
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(PlatformTest, PixelFormatRequestAndDescription) {
  ASSERT_NE(Create(), nullptr);
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), hwnd);
  PIXELFORMATDESCRIPTOR want{};
  want.nSize = sizeof want;
  want.nVersion = 1;
  want.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  want.cColorBits = 16;
  want.cDepthBits = 16;

  PIXELFORMATDESCRIPTOR indexed = want;
  indexed.iPixelType = 1;  // colour index
  EXPECT_EQ(ChoosePixelFormat(dc, &indexed), 0);

  const int format = ChoosePixelFormat(dc, &want);
  ASSERT_NE(format, 0);
  EXPECT_EQ(GetPixelFormat(dc), 0);
  ASSERT_TRUE(SetPixelFormat(dc, format, &want));
  // A window's pixel format can be set only once; the attempt with another number fails and the
  // first stays in force.
  EXPECT_FALSE(SetPixelFormat(dc, format + 1, &want));
  EXPECT_EQ(GetPixelFormat(dc), format);

  HGLRC rc = wglCreateContext(dc);
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(wglMakeCurrent(dc, rc));
  PIXELFORMATDESCRIPTOR got{};
  ASSERT_EQ(DescribePixelFormat(dc, format, sizeof got, &got), 1);
  EXPECT_EQ(got.nSize, 40);
  // 0x24 is PFD_DRAW_TO_WINDOW (0x04) with PFD_SUPPORT_OPENGL (0x20). PFD_DOUBLEBUFFER (0x01) is
  // outside the mask, so either answer passes.
  EXPECT_EQ(got.dwFlags & 0x24u, 0x24u);  // double buffering as the driver gave it
  EXPECT_EQ(got.dwFlags & PFD_NEED_PALETTE, 0u);
  EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
  EXPECT_GE(got.cDepthBits, 16);
  EXPECT_GE(got.cColorBits, 15);
  EXPECT_EQ(DescribePixelFormat(dc, format, 8, &got), 0) << "too small a descriptor";

  // The context draws and swaps.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char rgb[3] = {};
  // The pixel is read before the swap, because the back buffer's contents are undefined
  // afterwards.
  glReadPixels(5, 5, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  EXPECT_EQ(rgb[1], 255);
  EXPECT_TRUE(wglSwapLayerBuffers(dc, WGL_SWAP_MAIN_PLANE));
  EXPECT_NE(wglGetProcAddress("glGetString"), nullptr);
  EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);

  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(wglDeleteContext(rc));
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
}

TEST_F(PlatformTest, PalettesAreKeptSelectedAndCountTheirRealizations) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  LOGPALETTE one{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE palette = CreatePalette(&one);
  ASSERT_NE(palette, nullptr);
  // With no palette selected there is nothing to map, so the result is 0; once the palette with
  // its single entry is selected, the same call returns 1.
  EXPECT_EQ(RealizePalette(dc), 0u);
  SelectPalette(dc, palette, FALSE);
  EXPECT_EQ(platform::SelectedPalette(dc), palette);
  EXPECT_EQ(RealizePalette(dc), 1u);
  EXPECT_TRUE(UnrealizeObject(palette));
  // Only the realization made while this palette was selected counts: neither the earlier call nor
  // UnrealizeObject changes the 1.
  EXPECT_EQ(platform::PaletteRealizations(palette), 1);
  SelectPalette(dc, nullptr, FALSE);
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_FALSE(DeleteObject(nullptr));
}

DWORD g_fakeNow = 0;
DWORD FakeClock() { return g_fakeNow; }

TEST_F(PlatformTest, ClockIsReplaceableAndAdvancesOtherwise) {
  g_fakeNow = 0xFFFFFFFFu;
  platform::SetClockHook(FakeClock);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFFu);
  // A null hook brings back the real clock. Left in place, the fake one would hold time still for
  // later tests in the same process.
  platform::SetClockHook(nullptr);
  const DWORD a = timeGetTime();
  DWORD b = a;
  for (int i = 0; i < 1000000 && b == a; ++i) b = timeGetTime();
  EXPECT_NE(a, b);
  // Unsigned subtraction stays right across the 32-bit wrap: from 0xFFFFFFFF to 0 it gives 1.
  EXPECT_LT(b - a, 1000u);
}

}  // namespace
