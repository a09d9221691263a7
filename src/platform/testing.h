// What a test gets from the platform layer, on both backends: the game's clock in its hand,
// keys and closes fed through the real message queue, and the pixel-format, context and
// message calls made to fail on demand. Whatever a seam replaces, null or false restores.
#pragma once

#include "platform/win.h"

namespace platform {

// Called instead of reading the system clock wherever the game calls timeGetTime.
typedef DWORD (*ClockHook)();
void SetClockHook(ClockHook hook);

// Feeds a key through the same path as a real one: the key-down or key-up message (a system
// key's with Alt held, or for Alt itself) with its repeat count, scan code and state bits,
// queued for the window. keyName is a key's name as the keyboard layer knows it ("Up", "A",
// "Keypad 8", "Return", "F4"); false when unknown.
constexpr unsigned kKeyRepeat = 1, kKeyNumLock = 2, kKeyAlt = 4;
bool PushKeyEvent(HWND hwnd, const char* keyName, bool down, unsigned flags);
// What the system sends when the user closes the window.
bool PushCloseEvent(HWND hwnd);

// The next GetMessageW reports an error (-1).
void FailNextGetMessage();
// ChoosePixelFormat and/or SetPixelFormat fail until reset.
void FailPixelFormat(bool choose, bool set);
// wglCreateContext fails until reset; LastWindowError then gives RefusedContextReason()
// (valid until the next call of either).
void FailContextCreation(bool fail);
const char* RefusedContextReason();

// What a device context holds: null for none, and on Windows for the system's stock palette
// and font.
HPALETTE SelectedPalette(HDC hdc);
HGDIOBJ SelectedFont(HDC hdc);
#ifndef _WIN32
// How often a palette was realized: a count the SDL backend keeps; the system keeps none.
int PaletteRealizations(HPALETTE palette);
#endif

}  // namespace platform
