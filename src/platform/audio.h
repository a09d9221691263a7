// The sound device the game plays its effects on: one device, and static buffers
// filled once through Lock/Unlock, then played from their start. On Windows it is
// a thin wrapper over DirectSound. Elsewhere the device has a fixed output format;
// buffers are converted to it when unlocked and mixed (summed with saturation) on
// the device's own thread. The game calls this only from the window thread; the
// mixer lock is held only for a few assignments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win.h"

#ifdef _WIN32
#include <mmreg.h>

struct IDirectSound;
struct IDirectSoundBuffer;
#else
#pragma pack(push, 1)
// A wave format block with the Windows layout (18 bytes).
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "wave format layout");

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
#endif

// Buffer capabilities: frequency, pan and volume control. Accepted; the controls
// themselves are not offered.
constexpr DWORD kAudioBufferCtrlDefault = 0xE0;
constexpr DWORD kAudioCoopNormal = 1;

struct AudioBufferDesc {
  DWORD size;  // sizeof(AudioBufferDesc)
  DWORD flags;
  DWORD bufferBytes;
  DWORD reserved;
  const WAVEFORMATEX* format;
};

// The device's output format: signed 16-bit native-endian interleaved samples.
struct AudioOutputFormat {
  int rate;
  int channels;
};
constexpr AudioOutputFormat kAudioOutputFormat = {44100, 2};

struct AudioDevice;

struct AudioBuffer {
  // Lock the buffer's bytes (in the buffer's own format) for writing. The whole
  // buffer is one region, so the second region is always empty.
  bool Lock(DWORD offset, DWORD count, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
            DWORD flags);
  // Ends a lock; the buffer's bytes are converted to the device format here.
  bool Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2);
  // Moves the play position, given in bytes of the buffer's own format; the way to
  // restart a sound that is still playing.
  bool SetCurrentPosition(DWORD position);
  // Plays once from the current position; a playing buffer just goes on, and one
  // that has played to its end starts over.
  bool Play(DWORD reserved, DWORD priority, DWORD flags);
  bool IsPlaying() const;

#ifdef _WIN32
  IDirectSoundBuffer* buffer = nullptr;
#else
  // Adds the next `samples` output samples (frames × channels) of a playing buffer
  // into `mix`, and advances; a buffer that reaches its end stops.
  void MixInto(int32_t* mix, size_t samples);

  AudioDevice* device = nullptr;
  WAVEFORMATEX format = {};
  AudioOutputFormat output = kAudioOutputFormat;
  std::vector<uint8_t> bytes;      // what Lock hands out, in the buffer's format
  std::vector<int16_t> converted;  // the same sound in the output format
  size_t playPosition = 0;         // index into converted
  bool playing = false;
  bool locked = false;
#endif
};

struct AudioDevice {
  // Opens the default output device; null when there is none or it cannot be
  // opened, after one line on standard error saying the game plays silently.
  static AudioDevice* Create();
  bool SetCooperativeLevel(HWND window, DWORD level);
  // Null when the description or its format cannot be played on this device.
  AudioBuffer* CreateSoundBuffer(const AudioBufferDesc& desc);
  // Closes the device and frees its buffers.
  void Release();

#ifdef _WIN32
  IDirectSound* device = nullptr;
  std::vector<AudioBuffer*> buffers;
#else
  // A device that is never opened: its buffers are mixed only by explicit Mix calls.
  static AudioDevice* CreateDetached(AudioOutputFormat output = kAudioOutputFormat);

  // Sums every playing buffer into `out` (`samples` interleaved samples), saturating.
  void Mix(int16_t* out, size_t samples);

  void LockMixer();
  void UnlockMixer();

  AudioOutputFormat output = kAudioOutputFormat;
  uint32_t deviceId = 0;  // 0 for a detached device
  std::vector<AudioBuffer*> buffers;

 private:
  static AudioDevice* OpenDevice();
#endif
};
