/*
 * Gives the shared window handle its storage, starting as null.
 */
#include "common/globals.h"

HWND g_hWnd = nullptr;
