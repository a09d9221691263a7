/*
 * Gives the one shared frame clock its storage, starting at zero.
 */
#include "common/frame_clock.h"

FrameClock g_frameClock;
