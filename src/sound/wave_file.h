// One WAV file read into memory while its sound is being loaded.
#pragma once

#include <cstdint>

#include "platform/audio.h"

class WaveFile {
 public:
  // Reads the file at once; `loaded` tells whether it was read completely.
  explicit WaveFile(const char* path);
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  // Releases the sample data; safe to call more than once.
  void FreeData();

  // Sample data beyond this is not a sound effect: such a file fails the read, so a
  // damaged size field can never ask for an unbounded block.
  static constexpr uint32_t kMaxDataSize = 16u << 20;

  uint32_t dataSize = 0;
  int32_t loaded = 0;
  uint8_t* data = nullptr;
  WAVEFORMATEX format = {};

 private:
  bool Read(const char* path);
};
