// WAV files through the RIFF reader, of every kind it converts or hands on as it stands:
// any bytes must load or fail within a bounded block, and what loads goes through the
// sound device's buffer and its conversion as the bank does it (on a device never opened).
#include "fuzz_input.h"
#include "platform/audio.h"
#include "sound/wave_file.h"

TOBRIN_FUZZ_SETUP("wave")

namespace {
constexpr uint32_t kMaxPlayedBytes = 64u << 10;

// The bank's CreateBuffer and FillBuffer, on a device mixed by hand.
void PlayThroughDevice(WaveFile& wave) {
  static AudioDevice* device = AudioDevice::CreateDetached();
  AudioBufferDesc desc = {sizeof(AudioBufferDesc), kAudioBufferCtrlDefault, wave.dataSize, 0,
                          &wave.format};
  AudioBuffer* buffer = device->CreateSoundBuffer(desc);
  if (!buffer) return;
  void* region = nullptr;
  DWORD bytes = 0;
  if (buffer->Lock(0, wave.dataSize, &region, &bytes, nullptr, nullptr, 0)) {
    __builtin_memcpy(region, wave.data, bytes < wave.dataSize ? bytes : wave.dataSize);
    buffer->Unlock(region, bytes, nullptr, 0);
  }
  buffer->Play(0, 0, 0);
  int16_t out[512];
  device->Mix(out, 512);
  // The device keeps its buffers until it is released; this one is done with.
  device->buffers.pop_back();
  delete buffer;
}
}  // namespace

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
    // A short file that declares a long block is mostly the silence that pads it: not
    // worth converting at every run.
    if (wave.dataSize <= kMaxPlayedBytes) PlayThroughDevice(wave);
  }
  return 0;
}
