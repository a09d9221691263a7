// What every fuzz target shares: the readers take paths, so each input is written to a
// file in memory-backed storage first; and message boxes are swallowed (a box would block).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win.h"

namespace fuzzing {

inline int SwallowBox(HWND, const char*, const char*, UINT) { return IDOK; }

// The per-process input file, created on first use.
inline const std::string& InputPath(const char* name) {
  static const std::string path = [name] {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/tobrin-fuzz-" + name + "-" + std::to_string(getpid());
  }();
  return path;
}

inline void RemoveInput() { std::remove(InputPath("").c_str()); }

// Installs the quiet box hook and registers the input file's removal.
inline void Setup(const char* name) {
  platform::SetMessageBoxHook(SwallowBox);
  InputPath(name);
  std::atexit(RemoveInput);
}

// Writes the input to the per-process file and returns its path, or null when it cannot.
inline const char* WriteInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath("");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  ok = std::fclose(file) == 0 && ok;
  return ok ? path.c_str() : nullptr;
}

}  // namespace fuzzing

// Each target defines its setup in one line with this.
#define TOBRIN_FUZZ_SETUP(name)                        \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    fuzzing::Setup(name);                              \
    return 0;                                          \
  }
