// One WAV file read into memory while its sound is being loaded. Plain 8- and 16-bit
// samples are kept as stored; 24- and 32-bit integers and 32- and 64-bit floats (also
// in an extensible format block) become 16-bit samples, the same on every sound device.
// Any other format is kept as the file has it, for the device to take or refuse.
#pragma once

#include <cstdint>

#include "platform/audio.h"

class RiffReader;

class WaveFile {
 public:
  // Reads the file at once; `loaded` tells whether it was read completely. A file that is
  // there but cannot be read gives one line on standard error naming it and why.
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
  // Null, or why the file cannot be read.
  const char* ReadChunks(RiffReader& file);
  // Turns wide integer and float samples into 16-bit ones; `tag` is the plain format tag
  // (that of an extensible block's sub-format). Past `storedBytes` the block is silence.
  void ToDeviceSamples(WORD tag, uint32_t storedBytes);
};
