// WAV files through the RIFF reader: any bytes must load or fail, within a bounded block.
#include "fuzz_input.h"
#include "sound/wave_file.h"

TOBRIN_FUZZ_SETUP("wave")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzing::WriteInput(data, size);
  if (!path) return 0;
  WaveFile wave(path);
  if (wave.loaded) {
    if (wave.dataSize > WaveFile::kMaxDataSize) __builtin_trap();
    // The whole sample block is copied into the sound buffer.
    unsigned sum = 0;
    for (uint32_t i = 0; i < wave.dataSize; ++i) sum += wave.data[i];
    (void)sum;
  }
  return 0;
}
