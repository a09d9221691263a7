// Runs the whole game in this process, as the program entry does, with a clock that moves a
// fixed step per frame and a per-frame script that posts keys like a player would.
// Meant to run inside a death test's child: it changes the working directory and the
// process-wide state of the game, and a fatal file error ends the process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "common/file_faults.h"
#include "common/globals.h"
#include "platform/testing.h"
#include "platform/win.h"

namespace reliability {

namespace fs = std::filesystem;

struct Script {
  // Called before every frame with the frame's number (from 1); may post keys with
  // PressKey, which the game sees before the frame after.
  std::function<void(long frame)> onFrame;
  uint32_t frameMs = 16;
};

// Where a run records what it saw, one line per event, flushed at once: a fatal exit
// leaves no chance to write later.
inline std::FILE*& RecordFile() {
  static std::FILE* file = nullptr;
  return file;
}

inline void Record(const std::string& line) {
  if (!RecordFile()) return;
  std::fputs((line + "\n").c_str(), RecordFile());
  std::fflush(RecordFile());
}

// A box as the run records it: owner (none or window), caption, text, style.
inline std::string BoxLine(bool owned, const std::string& caption, const std::string& text,
                           UINT type) {
  return std::string("box ") + (owned ? "window" : "none") + " [" + caption + "] " + text +
         " style " + std::to_string(type);
}

namespace detail {
inline Script& CurrentScript() {
  static Script script;
  return script;
}
inline uint32_t& Now() {
  static uint32_t now = 1000;
  return now;
}
inline long& Frames() {
  static long frames = 0;
  return frames;
}
inline void (*&RealIdle())() {
  static void (*idle)() = nullptr;
  return idle;
}
// Runs in place of the idle handler: one frame of the script, then the game's frame.
inline void ScriptedFrame() {
  Now() += CurrentScript().frameMs;
  ++Frames();
  if (CurrentScript().onFrame) CurrentScript().onFrame(Frames());
  RealIdle()();
}
// Time moves only from frame to frame (message stamps read it too). The first read after
// the window exists, the entry's stamp, puts the script in front of the idle handler.
inline DWORD Clock() {
  if (g_idleHandler && g_idleHandler != ScriptedFrame) {
    RealIdle() = g_idleHandler;
    g_idleHandler = ScriptedFrame;
  }
  return Now();
}
inline int RecordBox(HWND owner, const char* text, const char* caption, UINT type) {
  Record(BoxLine(owner != nullptr, caption ? caption : "(null)", text ? text : "(null)", type));
  return IDOK;
}
}  // namespace detail

// Posts a key press (down, then up) to the game window; the loop delivers it before the
// next frame.
inline void PressKey(UINT key) {
  PostMessageW(g_hWnd, WM_KEYDOWN, key, 0);
  PostMessageW(g_hWnd, WM_KEYUP, key, 0);
}

// Runs the program entry in `workDir` with the script, recording boxes into `recordPath`;
// returns the entry's exit code (a fatal error never returns).
inline int RunGame(const fs::path& workDir, const fs::path& recordPath, Script script) {
  RecordFile() = std::fopen(recordPath.c_str(), "w");
  // A silent device that still runs the mixer, unless the caller chose another driver.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  detail::CurrentScript() = std::move(script);
  platform::SetMessageBoxHook(detail::RecordBox);
  platform::SetClockHook(detail::Clock);
  ForgetFileFaults();
  if (chdir(workDir.c_str()) != 0) return -1;
  int code = WinMain(nullptr, nullptr, nullptr, 0);
  Record("exit " + std::to_string(code));
  return code;
}

// The lines a run recorded.
inline std::vector<std::string> ReadRecord(const fs::path& recordPath) {
  std::vector<std::string> lines;
  std::FILE* file = std::fopen(recordPath.c_str(), "r");
  if (!file) return lines;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  std::fclose(file);
  return lines;
}

// The game's data tree, as committed.
inline fs::path DataDir() { return fs::path(TOBRIN_SOURCE_DIR) / "data"; }

// A fresh copy of the data tree for one case, under the build tree.
inline fs::path FreshDataCopy(const std::string& name) {
  fs::path dir = fs::path(TOBRIN_BINARY_DIR) / "reliability" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(DataDir(), dir, fs::copy_options::recursive);
  return dir;
}

}  // namespace reliability
