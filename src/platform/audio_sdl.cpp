/*
 * Plays sounds through SDL: each buffer keeps its bytes in their own format, Unlock turns them
 * into 16-bit samples at the device's rate, and SDL's audio thread pulls the sum of the playing
 * buffers through MixCallback and Mix. The device creates a buffer, which is then filled between
 * Lock and Unlock, positioned and played. Converted samples, play position, playing flag and the
 * device's buffer list are shared with the audio thread, so the other methods touch them under the
 * mixer lock while the device is open. A detached device has no such thread, and its locks do
 * nothing.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/internal.h"

namespace {
constexpr DWORD kMinBufferBytes = 4;
constexpr DWORD kMaxBufferBytes = 0x0FFFFFFF;
// About twelve minutes of stereo output: more than any effect, small enough to hold.
constexpr uint64_t kMaxConvertedSamples = 64ull << 20;
// The converter's working room, which it measures in int.
constexpr uint64_t kMaxConversionBytes = 512ull << 20;
constexpr int kMinRate = 100;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 8;
// Counted in frames: 1024 at 44100 Hz are about 23 ms of sound, and in stereo 2048 samples, one
// full kMixChunk.
constexpr Uint16 kDeviceSamples = 1024;
constexpr size_t kMixChunk = 2048;

// The converter's name for a wave format, or 0 when there is none.
SDL_AudioFormat SourceFormat(const WAVEFORMATEX& f) {
  // Wave samples are little-endian, and 8-bit ones unsigned. A depth without a converter name,
  // such as 24 bits, gives 0, which IsPlayableFormat refuses.
  if (f.wFormatTag == WAVE_FORMAT_PCM) {
    switch (f.wBitsPerSample) {
      case 8:
        return AUDIO_U8;
      case 16:
        return AUDIO_S16LSB;
      case 32:
        return AUDIO_S32LSB;
      default:
        return 0;
    }
  }
  if (f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT && f.wBitsPerSample == 32) return AUDIO_F32LSB;
  return 0;
}

// AUDIO_S16SYS is the machine's own byte order, so on a big-endian machine a 16-bit wave fails
// this test and goes through the converter.
bool IsOutputFormat(const WAVEFORMATEX& f, const AudioOutputFormat& out) {
  return SourceFormat(f) == AUDIO_S16SYS && f.nChannels == out.channels &&
         static_cast<int>(f.nSamplesPerSec) == out.rate;
}

// False when SDL has no conversion between the two formats.
bool BuildConverter(SDL_AudioCVT* cvt, const WAVEFORMATEX& f, const AudioOutputFormat& out) {
  return SDL_BuildAudioCVT(cvt, SourceFormat(f), static_cast<Uint8>(f.nChannels),
                           static_cast<int>(f.nSamplesPerSec), AUDIO_S16SYS,
                           static_cast<Uint8>(out.channels), out.rate) >= 0;
}

// Buffers exist only for formats that pass here, so later divisions by nBlockAlign and
// nSamplesPerSec never meet a zero. The block must match the other fields: 16-bit stereo needs 2 *
// 16 / 8 = 4 bytes.
bool IsPlayableFormat(const WAVEFORMATEX& f) {
  return SourceFormat(f) != 0 && f.nChannels >= 1 && f.nChannels <= kMaxChannels &&
         f.nSamplesPerSec >= static_cast<DWORD>(kMinRate) &&
         f.nSamplesPerSec <= static_cast<DWORD>(kMaxRate) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Multiplies before dividing to keep precision, and applies the channels last so the result is
// whole output frames: 11025 frames at 22050 Hz become 22050 frames at 44100 Hz, or 44100 stereo
// samples.
uint64_t ConvertedSamples(uint64_t frames, const WAVEFORMATEX& f, const AudioOutputFormat& out) {
  return frames * static_cast<uint64_t>(out.rate) / f.nSamplesPerSec *
         static_cast<uint64_t>(out.channels);
}

// Two samples of 30000 sum to 60000 and come out as 32767; a plain cast would wrap to a negative
// value and crackle.
int16_t Saturate(int32_t v) {
  return static_cast<int16_t>(std::min<int32_t>(INT16_MAX, std::max<int32_t>(INT16_MIN, v)));
}

// SDL calls this on its audio thread with the device locked, so neither it nor Mix takes the mixer
// lock. The length comes in bytes, not samples.
void SDLCALL MixCallback(void* userdata, Uint8* stream, int len) {
  static_cast<AudioDevice*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream),
                                           static_cast<size_t>(len) / sizeof(int16_t));
}
}  // namespace

// --- buffers ---

bool AudioBuffer::Lock(DWORD offset, DWORD count, void** region1, DWORD* bytes1, void** region2,
                       DWORD* bytes2, DWORD flags) {
  // The offset is tested first so that the subtraction cannot wrap. With 100 bytes and offset 40,
  // a count of 60 passes and 61 is refused.
  if (locked || !region1 || !bytes1 || offset > bytes.size() || count > bytes.size() - offset)
    return false;
  *region1 = bytes.data() + offset;
  *bytes1 = count;
  if (region2) *region2 = nullptr;
  if (bytes2) *bytes2 = 0;
  locked = true;
  return true;
}

bool AudioBuffer::Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) {
  if (!locked) return false;
  // The lock ends even when the conversion below fails; the buffer then keeps the sound it had
  // converted before.
  locked = false;
  // Drops a partial frame at the end: 1003 bytes in blocks of 4 give 1000.
  size_t usable = bytes.size() / format.nBlockAlign * format.nBlockAlign;
  std::vector<int16_t> out;
  if (IsOutputFormat(format, output)) {
    out.resize(usable / sizeof(int16_t));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(int16_t));
  } else {
    SDL_AudioCVT cvt;
    if (!BuildConverter(&cvt, format, output)) return false;
    // The converter works in place and needs room for its widest intermediate step.
    std::vector<uint8_t> work(usable * static_cast<size_t>(cvt.len_mult));
    std::memcpy(work.data(), bytes.data(), usable);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(usable);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : usable;
    // A sound shorter than one output frame converts to nothing, and nothing is copied.
    out.resize(outBytes / sizeof(int16_t));
    if (!out.empty()) std::memcpy(out.data(), work.data(), out.size() * sizeof(int16_t));
  }
  // The slow conversion is already done, so the audio thread waits only for the swap. The old
  // samples, now in out, are freed after the mixer is unlocked.
  if (device) device->LockMixer();
  converted.swap(out);
  // MixInto subtracts playPosition from the size, so it must never lie past the end of a shorter
  // new sound.
  playPosition = std::min(playPosition, converted.size());
  if (device) device->UnlockMixer();
  return true;
}

bool AudioBuffer::SetCurrentPosition(DWORD position) {
  if (position > bytes.size()) return false;
  // Byte position to source frame to output sample: byte 100 of 8-bit mono at 22050 Hz is frame
  // 100, which is output frame 200 and stereo sample 400.
  uint64_t frames = position / format.nBlockAlign;
  if (device) device->LockMixer();
  size_t sample = static_cast<size_t>(ConvertedSamples(frames, format, output));
  playPosition = std::min(sample - sample % static_cast<size_t>(output.channels), converted.size());
  if (device) device->UnlockMixer();
  return true;
}

bool AudioBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (device) device->LockMixer();
  playing = true;
  if (device) device->UnlockMixer();
  return true;
}

bool AudioBuffer::IsPlaying() const {
  if (device) device->LockMixer();
  bool result = playing;
  if (device) device->UnlockMixer();
  return result;
}

void AudioBuffer::MixInto(int32_t* mix, size_t samples) {
  if (!playing) return;
  // An empty buffer gives n = 0 here and is stopped at once below.
  size_t n = std::min(samples, converted.size() - playPosition);
  const int16_t* from = converted.data() + playPosition;
  for (size_t i = 0; i < n; ++i) mix[i] += from[i];
  playPosition += n;
  if (playPosition >= converted.size()) {
    // Played once: stopped, and a later Play starts over.
    playing = false;
    playPosition = 0;
  }
}

// --- the device ---

// Without a sound card the audio libraries fill standard error with their own
// complaints; the player gets one plain line instead.
AudioDevice* AudioDevice::Create() {
  AudioDevice* device = OpenDevice();
  if (!device) {
    std::fprintf(stderr, "no sound device: the game plays silently\n");
    std::fflush(stderr);
  }
  return device;
}

AudioDevice* AudioDevice::OpenDevice() {
  // The muting lasts until this function returns, so the line Create prints afterwards still
  // appears.
  platform::StderrMuted quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  AudioDevice* device = new AudioDevice;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = device->output.rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(device->output.channels);
  want.samples = kDeviceSamples;
  want.callback = MixCallback;
  want.userdata = device;
  SDL_AudioSpec have;
  // No allowed changes: SDL converts to the hardware, so the mixer's format is fixed.
  device->deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device->deviceId == 0) {
    delete device;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens a device paused; the callback starts running only from here, when the device is
  // fully set up.
  SDL_PauseAudioDevice(device->deviceId, 0);
  return device;
}

AudioDevice* AudioDevice::CreateDetached(AudioOutputFormat format) {
  AudioDevice* device = new AudioDevice;
  device->output = format;
  return device;
}

// Accepted for any window and level: the device is shared with other programs anyway.
bool AudioDevice::SetCooperativeLevel(HWND window, DWORD level) { return true; }

AudioBuffer* AudioDevice::CreateSoundBuffer(const AudioBufferDesc& desc) {
  if (desc.size != sizeof(AudioBufferDesc) || !desc.format) return nullptr;
  const WAVEFORMATEX& f = *desc.format;
  if (!IsPlayableFormat(f)) return nullptr;
  // At least one whole frame must fit, whatever the block size.
  if (desc.bufferBytes < std::max<DWORD>(kMinBufferBytes, f.nBlockAlign) ||
      desc.bufferBytes > kMaxBufferBytes)
    return nullptr;
  if (ConvertedSamples(desc.bufferBytes / f.nBlockAlign, f, output) > kMaxConvertedSamples)
    return nullptr;
  if (!IsOutputFormat(f, output)) {
    SDL_AudioCVT cvt;
    if (!BuildConverter(&cvt, f, output)) return nullptr;
    // SDL holds the work size in an int, so the widest step is bounded here, before Unlock
    // allocates it.
    if (static_cast<uint64_t>(desc.bufferBytes) * static_cast<uint64_t>(cvt.len_mult) >
        kMaxConversionBytes)
      return nullptr;
  }
  AudioBuffer* buffer = new AudioBuffer;
  // Without a thread there is nothing to lock against, so buffers of a detached device carry no
  // device pointer.
  buffer->device = deviceId ? this : nullptr;
  buffer->format = f;
  buffer->output = output;
  // Silence is 0x80 in unsigned 8-bit samples and zero in the other formats.
  buffer->bytes.assign(desc.bufferBytes, SourceFormat(f) == AUDIO_U8 ? 0x80 : 0x00);
  LockMixer();
  buffers.push_back(buffer);
  UnlockMixer();
  return buffer;
}

void AudioDevice::Release() {
  // Closing comes first: it ends the callback, which would otherwise still read the buffers being
  // deleted.
  if (deviceId) {
    SDL_CloseAudioDevice(deviceId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  for (AudioBuffer* buffer : buffers) delete buffer;
  delete this;
}

void AudioDevice::Mix(int16_t* out, size_t samples) {
  int32_t mix[kMixChunk];
  while (samples > 0) {
    size_t n = std::min(samples, kMixChunk);
    std::fill(mix, mix + n, 0);
    for (AudioBuffer* buffer : buffers) buffer->MixInto(mix, n);
    for (size_t i = 0; i < n; ++i) out[i] = Saturate(mix[i]);
    out += n;
    samples -= n;
  }
}

void AudioDevice::LockMixer() {
  if (deviceId) SDL_LockAudioDevice(deviceId);
}

void AudioDevice::UnlockMixer() {
  if (deviceId) SDL_UnlockAudioDevice(deviceId);
}
