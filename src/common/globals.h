// The game window, owner of every box the game shows, also of those that the
// readers below the application report through file_faults.h; its other handles
// are the application's (app/win_main.h).
#pragma once

#include "platform/win.h"

extern HWND g_hWnd;  // null until CreateWindowUtf8 returns
