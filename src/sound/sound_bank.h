// Sound effects: one buffer per sound, filled once at start-up, played by id.
#pragma once

#include <cstdint>

#include "platform/win.h"

class WaveFile;
struct AudioDevice;
struct AudioBuffer;

class SoundBank {
 public:
  explicit SoundBank(HWND window);
  // The game never destroys its bank; tests do, and the device goes with it.
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;
  bool IsAvailable() const;
  int CreateBuffer(WaveFile& wave);
  bool FillBuffer(WaveFile& wave, int id);
  bool Play(int id);

  // Tests watch which ids are played through this, whether or not a device exists.
  static void (*playObserver)(int id);

  AudioDevice* directSound = nullptr;
  HWND window = nullptr;
  int32_t count = 0;
  AudioBuffer* buffers[101] = {};
  uint32_t sizes[101] = {};
};

extern SoundBank* g_soundBank;

int LoadSound(const char* path);
// The game window owns the device (DirectSound asks for one; SDL does not).
bool StartSound(HWND window);
