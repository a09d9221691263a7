// A real GL context from Mesa for tests and benchmarks that draw: a hidden
// window of its own on the test display (Xvfb), or SDL's offscreen driver when
// there is none; on Windows a window of the system's that is never shown. None
// of it is in the game.
#pragma once

namespace testing_gl {
// Creates the context once per process and makes it current; false when none can be had.
bool MakeCurrent(int width = 800, int height = 600);
// Swaps its buffers.
void Swap();
// Reads back one pixel of the back buffer (origin bottom-left) as RGB.
void ReadPixel(int x, int y, unsigned char rgb[3]);
}  // namespace testing_gl
