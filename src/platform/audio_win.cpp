// The sound device as DirectSound gives it: the device, its cooperative level on
// the game window, static secondary buffers and their lock, position and play.
#include <dsound.h>

#include <cstdio>

#include "platform/audio.h"

AudioDevice* AudioDevice::Create() {
  IDirectSound* ds = nullptr;
  // No sound card is an ordinary case: the game then plays silently.
  if (FAILED(DirectSoundCreate(nullptr, &ds, nullptr)) || !ds) {
    std::fprintf(stderr, "no sound device: the game plays silently\n");
    return nullptr;
  }
  AudioDevice* result = new AudioDevice;
  result->device = ds;
  return result;
}

bool AudioDevice::SetCooperativeLevel(HWND window, DWORD level) {
  return SUCCEEDED(device->SetCooperativeLevel(window, level));
}

namespace {
// As many as the SDL device mixes, and the most speakers DirectSound places.
constexpr WORD kMaxChannels = 8;
}  // namespace

AudioBuffer* AudioDevice::CreateSoundBuffer(const AudioBufferDesc& desc) {
  if (desc.size != sizeof(AudioBufferDesc) || !desc.format) return nullptr;
  if (desc.format->nChannels < 1 || desc.format->nChannels > kMaxChannels) return nullptr;
  // The file's format block may be a bare PCM one of 16 bytes; the device reads cbSize too.
  WAVEFORMATEX format = *desc.format;
  format.cbSize = 0;
  DSBUFFERDESC d = {};
  d.dwSize = sizeof d;
  d.dwFlags = desc.flags | DSBCAPS_STATIC;
  d.dwBufferBytes = desc.bufferBytes;
  d.lpwfxFormat = &format;
  IDirectSoundBuffer* dsb = nullptr;
  if (FAILED(device->CreateSoundBuffer(&d, &dsb, nullptr)) || !dsb) return nullptr;
  AudioBuffer* result = new AudioBuffer;
  result->buffer = dsb;
  buffers.push_back(result);
  return result;
}

void AudioDevice::Release() {
  for (AudioBuffer* b : buffers) {
    b->buffer->Release();
    delete b;
  }
  buffers.clear();
  device->Release();
  delete this;
}

bool AudioBuffer::Lock(DWORD offset, DWORD count, void** region1, DWORD* bytes1, void** region2,
                       DWORD* bytes2, DWORD flags) {
  HRESULT hr = buffer->Lock(offset, count, region1, bytes1, region2, bytes2, flags);
  // Another program may have taken the sound memory; it comes back on asking.
  if (hr == DSERR_BUFFERLOST && SUCCEEDED(buffer->Restore()))
    hr = buffer->Lock(offset, count, region1, bytes1, region2, bytes2, flags);
  return SUCCEEDED(hr);
}

bool AudioBuffer::Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) {
  return SUCCEEDED(buffer->Unlock(region1, bytes1, region2, bytes2));
}

bool AudioBuffer::SetCurrentPosition(DWORD position) {
  return SUCCEEDED(buffer->SetCurrentPosition(position));
}

bool AudioBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  return SUCCEEDED(buffer->Play(reserved, priority, flags));
}

bool AudioBuffer::IsPlaying() const {
  DWORD status = 0;
  return SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}
