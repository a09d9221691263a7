// What the platform's pieces share with each other: the records behind the
// handles of win.h. Nothing outside src/platform/ sees these.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win.h"

// Every GDI object starts with its kind, so SelectObject and DeleteObject can tell them apart.
enum class GdiKind { font, palette };

struct GdiObject {
  explicit GdiObject(GdiKind k) : kind(k) {}
  GdiKind kind;
};

struct FontRec : GdiObject {
  FontRec() : GdiObject(GdiKind::font) {}
  int height = 0;
  int weight = 0;
  bool italic = false;
  DWORD charSet = 0;
  std::string face;
};

struct PaletteRec : GdiObject {
  PaletteRec() : GdiObject(GdiKind::palette) {}
  std::vector<PALETTEENTRY> entries;
  int realizations = 0;
};

struct DeviceContextRec {
  WindowRec* window = nullptr;  // null for the screen's context
  int pixelFormat = 0;
  FontRec* font = nullptr;
  PaletteRec* palette = nullptr;
};

struct WindowRec {
  SDL_Window* sdl = nullptr;
  WNDPROC proc = nullptr;
  std::string title;
  DeviceContextRec dc;
  bool visible = false;
  bool invalid = false;  // needs a paint message
  bool destroying = false;
  bool minimized = false;  // told so with a size message, until told it is back
};

struct GLContextRec {
  SDL_GLContext sdl = nullptr;
  WindowRec* window = nullptr;
};

namespace platform {

// A size message's lParam: the height in the upper word, the width in the lower.
constexpr LPARAM SizeParam(int width, int height) {
  return static_cast<LPARAM>((static_cast<uint32_t>(height) << 16) | (width & 0xFFFF));
}
// Starts SDL's video (and events) once; false when there is no video at all,
// and also when only an invisible driver would start without being asked for.
bool InitVideo();
// Keeps SDL's reason for a failed window or context for LastWindowError; false.
bool NoteWindowError(const char* what);
// Standard error goes nowhere while one of these lives: libraries that
// report on it by themselves are quietened where the game says it in a line.
class StderrMuted {
 public:
  StderrMuted();
  ~StderrMuted();
  StderrMuted(const StderrMuted&) = delete;
  StderrMuted& operator=(const StderrMuted&) = delete;

 private:
  int saved_ = -1;
};
bool IsLiveWindow(HWND hwnd);
HWND WindowFromSdlId(Uint32 id);
// A shown window whose picture needs a paint message, or null.
HWND WindowNeedingPaint();
// The window under construction receives messages before CreateWindowUtf8 returns.
LRESULT SendTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Turns SDL's pending events into queued messages.
void PumpEvents(bool wait);
// Drops queued messages of a window that is going away.
void PurgeMessages(HWND hwnd);
// The virtual-key code of a key, or 0 when the key has none.
UINT VirtualKeyOf(SDL_Scancode scancode, SDL_Keycode key, Uint16 mods);
}  // namespace platform
