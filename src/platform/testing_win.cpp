// The test seams over the system's own calls. The game calls timeGetTime, ChoosePixelFormat,
// SetPixelFormat, wglCreateContext and GetMessageW straight from the system's DLLs, through
// this program's import table. In a program that uses the seams (only tests do: this file is
// linked only where one is called), those entries point at stand-ins from start-up on, before
// any game code has read them: a running function keeps the address it read, the compiler
// taking the table for constant. A stand-in calls the system's own unless a test switched it.
// Keys and closes are the real messages, posted to the window's queue.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/testing.h"
#include "platform/win.h"

namespace {

// The entries of this program's import table through which its calls to dll!name go.
std::vector<void**> ImportSlots(const char* dll, const char* name) {
  std::vector<void**> slots;
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return slots;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name;
       ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    // The names stay in the lookup table; the address table beside it is what calls read.
    if (d->OriginalFirstThunk == 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0)
        slots.push_back(reinterpret_cast<void**>(&addresses->u1.Function));
    }
  }
  return slots;
}

// Points this program's calls to dll!name at standIn; the system's function, or null when
// the program does not call it.
template <typename Function>
Function Redirect(const char* dll, const char* name, Function standIn) {
  void* system = nullptr;
  for (void** slot : ImportSlots(dll, name)) {
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) continue;
    if (!system) system = *slot;
    *slot = reinterpret_cast<void*>(standIn);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
  }
  return reinterpret_cast<Function>(system);
}

platform::ClockHook g_clockHook = nullptr;
bool g_failChoose = false;
bool g_failSet = false;
bool g_failContext = false;
bool g_failNextGet = false;

// What a refused context leaves for LastWindowError: a reason the system itself gives.
constexpr DWORD kRefusedContextError = ERROR_NO_SYSTEM_RESOURCES;

decltype(&timeGetTime) g_systemTime = nullptr;
decltype(&ChoosePixelFormat) g_systemChoose = nullptr;
decltype(&SetPixelFormat) g_systemSet = nullptr;
decltype(&wglCreateContext) g_systemCreateContext = nullptr;
decltype(&GetMessageW) g_systemGetMessage = nullptr;

DWORD WINAPI StandInTime() { return g_clockHook ? g_clockHook() : g_systemTime(); }

int WINAPI StandInChoose(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
  if (!g_failChoose) return g_systemChoose(hdc, pfd);
  SetLastError(ERROR_INVALID_PIXEL_FORMAT);
  return 0;
}

BOOL WINAPI StandInSet(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
  if (!g_failSet) return g_systemSet(hdc, format, pfd);
  SetLastError(ERROR_INVALID_PIXEL_FORMAT);
  return FALSE;
}

HGLRC WINAPI StandInCreateContext(HDC hdc) {
  if (!g_failContext) return g_systemCreateContext(hdc);
  SetLastError(kRefusedContextError);
  return nullptr;
}

BOOL WINAPI StandInGetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!g_failNextGet) return g_systemGetMessage(msg, hwnd, filterMin, filterMax);
  g_failNextGet = false;
  SetLastError(ERROR_INVALID_PARAMETER);
  return -1;
}

struct StandIns {
  StandIns() {
    g_systemTime = Redirect("winmm.dll", "timeGetTime", &StandInTime);
    g_systemChoose = Redirect("gdi32.dll", "ChoosePixelFormat", &StandInChoose);
    g_systemSet = Redirect("gdi32.dll", "SetPixelFormat", &StandInSet);
    g_systemCreateContext = Redirect("opengl32.dll", "wglCreateContext", &StandInCreateContext);
    g_systemGetMessage = Redirect("user32.dll", "GetMessageW", &StandInGetMessage);
  }
} g_standIns;

// A key as the keyboard reports it: its virtual-key code (on the keypad with Num Lock on, and
// off), its scan code, and whether it is one of the extended keys (E0-prefixed).
struct Key {
  const char* name;
  UINT vk, vkNumLockOff;
  UINT scan;
  bool extended;
};

const Key kKeys[] = {
    {"Return", VK_RETURN, VK_RETURN, 0x1C, false},
    {"Escape", VK_ESCAPE, VK_ESCAPE, 0x01, false},
    {"Backspace", VK_BACK, VK_BACK, 0x0E, false},
    {"Tab", VK_TAB, VK_TAB, 0x0F, false},
    {"Space", VK_SPACE, VK_SPACE, 0x39, false},
    {"Up", VK_UP, VK_UP, 0x48, true},
    {"Down", VK_DOWN, VK_DOWN, 0x50, true},
    {"Left", VK_LEFT, VK_LEFT, 0x4B, true},
    {"Right", VK_RIGHT, VK_RIGHT, 0x4D, true},
    {"Home", VK_HOME, VK_HOME, 0x47, true},
    {"End", VK_END, VK_END, 0x4F, true},
    {"PageUp", VK_PRIOR, VK_PRIOR, 0x49, true},
    {"PageDown", VK_NEXT, VK_NEXT, 0x51, true},
    {"Insert", VK_INSERT, VK_INSERT, 0x52, true},
    {"Delete", VK_DELETE, VK_DELETE, 0x53, true},
    {"Keypad 0", VK_NUMPAD0, VK_INSERT, 0x52, false},
    {"Keypad 1", VK_NUMPAD1, VK_END, 0x4F, false},
    {"Keypad 2", VK_NUMPAD2, VK_DOWN, 0x50, false},
    {"Keypad 3", VK_NUMPAD3, VK_NEXT, 0x51, false},
    {"Keypad 4", VK_NUMPAD4, VK_LEFT, 0x4B, false},
    {"Keypad 5", VK_NUMPAD5, VK_CLEAR, 0x4C, false},
    {"Keypad 6", VK_NUMPAD6, VK_RIGHT, 0x4D, false},
    {"Keypad 7", VK_NUMPAD7, VK_HOME, 0x47, false},
    {"Keypad 8", VK_NUMPAD8, VK_UP, 0x48, false},
    {"Keypad 9", VK_NUMPAD9, VK_PRIOR, 0x49, false},
    {"Keypad .", VK_DECIMAL, VK_DELETE, 0x53, false},
    {"Keypad Enter", VK_RETURN, VK_RETURN, 0x1C, true},
    {"Keypad +", VK_ADD, VK_ADD, 0x4E, false},
    {"Keypad -", VK_SUBTRACT, VK_SUBTRACT, 0x4A, false},
    {"Keypad *", VK_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {"Keypad /", VK_DIVIDE, VK_DIVIDE, 0x35, true},
    {"Left Shift", VK_SHIFT, VK_SHIFT, 0x2A, false},
    {"Right Shift", VK_SHIFT, VK_SHIFT, 0x36, false},
    {"Left Ctrl", VK_CONTROL, VK_CONTROL, 0x1D, false},
    {"Right Ctrl", VK_CONTROL, VK_CONTROL, 0x1D, true},
    {"Left Alt", VK_MENU, VK_MENU, 0x38, false},
    {"Right Alt", VK_MENU, VK_MENU, 0x38, true},
};

// The scan codes of the letters, A to Z, and of the digits 1 to 9 and 0.
const BYTE kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
const BYTE kFunctionScan[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

bool FindKey(const char* name, bool numLock, UINT* vk, UINT* scan, bool* extended) {
  *extended = false;
  if (name[0] && !name[1]) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') {
      *vk = static_cast<UINT>(c);
      *scan = kLetterScan[c - 'A'];
      return true;
    }
    if (c >= '0' && c <= '9') {
      *vk = static_cast<UINT>(c);
      *scan = c == '0' ? 0x0B : 0x02 + static_cast<UINT>(c - '1');
      return true;
    }
  }
  if ((name[0] == 'F' || name[0] == 'f') && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const int n = std::atoi(name + 1);
    if (n >= 1 && n <= 12) {
      *vk = VK_F1 + static_cast<UINT>(n - 1);
      *scan = kFunctionScan[n - 1];
      return true;
    }
  }
  for (const Key& k : kKeys) {
    if (_stricmp(k.name, name) != 0) continue;
    *vk = numLock ? k.vk : k.vkNumLockOff;
    *scan = k.scan;
    *extended = k.extended;
    return true;
  }
  return false;
}

}  // namespace

void platform::SetClockHook(ClockHook hook) { g_clockHook = hook; }

bool platform::PushKeyEvent(HWND hwnd, const char* keyName, bool down, unsigned flags) {
  if (!IsWindow(hwnd) || !keyName) return false;
  UINT vk = 0, scan = 0;
  bool extended = false;
  if (!FindKey(keyName, (flags & kKeyNumLock) != 0, &vk, &scan, &extended)) return false;
  const bool alt = (flags & kKeyAlt) != 0;
  // With Alt held (or Alt itself) keys are system keys, which the game never sees.
  const bool system = alt || vk == VK_MENU;
  const UINT msg = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Repeat count 1, the scan code, bit 24 for an extended key, 29 for Alt, 30 the previous
  // key state, 31 up.
  DWORD bits = 1u | (scan << 16);
  if (extended) bits |= 1u << 24;
  if (alt) bits |= 1u << 29;
  if (!down || (flags & kKeyRepeat)) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  return PostMessageW(hwnd, msg, vk, static_cast<LPARAM>(bits)) != FALSE;
}

bool platform::PushCloseEvent(HWND hwnd) {
  return IsWindow(hwnd) && PostMessageW(hwnd, WM_CLOSE, 0, 0) != FALSE;
}

void platform::FailNextGetMessage() { g_failNextGet = true; }

void platform::FailPixelFormat(bool choose, bool set) {
  g_failChoose = choose;
  g_failSet = set;
}

void platform::FailContextCreation(bool fail) { g_failContext = fail; }

const char* platform::RefusedContextReason() {
  // The system's words for the code the refusal leaves, as LastWindowError gives them.
  const DWORD saved = GetLastError();
  SetLastError(kRefusedContextError);
  const char* reason = LastWindowError();
  SetLastError(saved);
  return reason;
}

HPALETTE platform::SelectedPalette(HDC hdc) {
  if (!hdc) return nullptr;
  HGDIOBJ palette = GetCurrentObject(hdc, OBJ_PAL);
  return palette == GetStockObject(DEFAULT_PALETTE) ? nullptr : static_cast<HPALETTE>(palette);
}

HGDIOBJ platform::SelectedFont(HDC hdc) {
  if (!hdc) return nullptr;
  HGDIOBJ font = GetCurrentObject(hdc, OBJ_FONT);
  return font == GetStockObject(SYSTEM_FONT) ? nullptr : font;
}
