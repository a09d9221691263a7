#include "sound/sound_bank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "sound/wave_file.h"

namespace {
constexpr int32_t kMaxSounds = 100;

const char* FormatName(WORD tag) {
  switch (tag) {
    case 1:
      return "PCM";
    case 2:
      return "ADPCM";
    case 3:
      return "float";
    case 6:
      return "A-law";
    case 7:
      return "mu-law";
    case 0x11:
      return "IMA ADPCM";
    case 0x55:
      return "MP3";
    case 0xFFFE:
      return "extensible";
    default:
      return "an unknown format";
  }
}

// A file that was read but that the device would not take: the player hears nothing,
// so this line says which file and what it holds.
void ReportRefused(const char* path, const WaveFile& wave) {
  const WAVEFORMATEX& f = wave.format;
  std::fprintf(stderr,
               "%s: not played: the sound device refused it (%s, tag 0x%04X, %u channels, "
               "%u Hz, %u bits, %u bytes of samples)\n",
               path, FormatName(f.wFormatTag), static_cast<unsigned>(f.wFormatTag),
               static_cast<unsigned>(f.nChannels), static_cast<unsigned>(f.nSamplesPerSec),
               static_cast<unsigned>(f.wBitsPerSample), static_cast<unsigned>(wave.dataSize));
  std::fflush(stderr);
}
}  // namespace

SoundBank* g_soundBank = nullptr;
void (*SoundBank::playObserver)(int id) = nullptr;

SoundBank::SoundBank(HWND windowHandle) : window(windowHandle) {
  AudioDevice* device = AudioDevice::Create();
  if (!device) return;
  directSound = device;
  // A refused level leaves the bank silent; the device is deliberately kept open.
  if (!directSound->SetCooperativeLevel(window, kAudioCoopNormal)) directSound = nullptr;
}

SoundBank::~SoundBank() {
  // The device owns the buffers.
  if (directSound) directSound->Release();
}

bool SoundBank::IsAvailable() const { return directSound != nullptr; }

int SoundBank::CreateBuffer(WaveFile& wave) {
  if (count >= kMaxSounds) return 0;
  int id = ++count;  // used up even when the device refuses the buffer
  if (!directSound) return 0;
  AudioBufferDesc desc = {};
  desc.size = sizeof desc;
  desc.flags = kAudioBufferCtrlDefault;
  desc.bufferBytes = wave.dataSize;
  desc.reserved = 0;
  desc.format = &wave.format;
  buffers[id] = directSound->CreateSoundBuffer(desc);
  if (!buffers[id]) return 0;
  sizes[id] = wave.dataSize;
  return id;
}

bool SoundBank::FillBuffer(WaveFile& wave, int id) {
  // Ids whose buffer was refused have nothing to lock.
  if (id < 1 || id > count || !buffers[id]) return false;
  void* region1 = nullptr;
  void* region2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (!buffers[id]->Lock(0, sizes[id], &region1, &bytes1, &region2, &bytes2, 0)) return false;
  // Never copy more than the lock gave, whichever file is handed in.
  if (wave.data) std::memcpy(region1, wave.data, std::min<DWORD>(wave.dataSize, bytes1));
  buffers[id]->Unlock(region1, bytes1, region2, bytes2);
  return true;
}

bool SoundBank::Play(int id) {
  if (playObserver) playObserver(id);
  if (id < 1 || id > count || !buffers[id]) return false;
  if (!buffers[id]->SetCurrentPosition(0)) return false;
  return buffers[id]->Play(0, 0, 0);
}

int LoadSound(const char* path) {
  if (!g_soundBank) return 0;
  WaveFile* wave = new WaveFile(path);
  int id = 0;
  if (wave->loaded) {
    const bool room = g_soundBank->count < kMaxSounds && g_soundBank->IsAvailable();
    id = g_soundBank->CreateBuffer(*wave);
    if (id == 0 && room) ReportRefused(path, *wave);
    if (id != 0 && !g_soundBank->FillBuffer(*wave, id)) id = 0;
  }
  wave->FreeData();
  delete wave;
  return id;
}

bool StartSound(HWND window) {
  g_soundBank = new SoundBank(window);
  if (!g_soundBank->IsAvailable()) return false;
  LoadSound("wave/turret.wav");
  LoadSound("wave/explode.wav");
  return true;
}
