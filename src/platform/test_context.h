// A bare GL context without the game's window, for tests and benchmarks.
#pragma once

namespace platform {
// Creates (once) a hidden window of the given size with a GL context and makes it current.
bool CreateBareGLContext(int width, int height);
// Swaps the bare context's buffers.
void SwapBareGLContext();
}  // namespace platform
