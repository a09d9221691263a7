/*
 * Checks the sound mixer by comparing the samples it puts out with hand-worked numbers, then
 * checks which buffers it agrees to make and lock. The fixture's tests follow one path: a buffer
 * is created, filled under a lock, rewound and played, and the output is pulled from a detached
 * device, so nothing sounds and time passes only as samples are pulled. Expected values are in
 * output samples, two to a stereo frame, while positions and sizes are in the buffer's own bytes.
 * The plain tests at the end make their own device and must release it themselves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio.h"

namespace {

// The block align is whole bytes per frame, rounded down: 2 channels of 16 bits give 4, 1 channel
// of 12 bits gives 1, and 1 channel of 4 bits gives 0.
WAVEFORMATEX MakeFormat(WORD tag, WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f = {};
  f.wFormatTag = tag;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

const WAVEFORMATEX kOutputFormat =
    MakeFormat(WAVE_FORMAT_PCM, kAudioOutputFormat.channels, kAudioOutputFormat.rate, 16);

// The description keeps only a pointer to the format, so the format must outlive it. A temporary
// passed here lasts just to the end of the calling statement.
AudioBufferDesc Describe(const WAVEFORMATEX& format, DWORD bytes) {
  AudioBufferDesc desc = {};
  desc.size = sizeof desc;
  desc.flags = kAudioBufferCtrlDefault;
  desc.bufferBytes = bytes;
  desc.format = &format;
  return desc;
}

// A detached device, mixed by hand, with helpers to fill buffers and pull output.
class Mixer : public testing::Test {
 protected:
  void TearDown() override { device->Release(); }

  // Returns null when the device refuses the buffer. The checks inside are EXPECTs because
  // googletest's ASSERT macros need a function returning void.
  AudioBuffer* Filled(const WAVEFORMATEX& format, const void* bytes, DWORD size) {
    AudioBuffer* buffer = device->CreateSoundBuffer(Describe(format, size));
    if (!buffer) return nullptr;
    void* region1;
    void* region2;
    DWORD bytes1, bytes2;
    // A lock from offset 0 over the whole size has nothing to wrap round, hence one region of the
    // full size and a null second one.
    EXPECT_TRUE(buffer->Lock(0, size, &region1, &bytes1, &region2, &bytes2, 0));
    EXPECT_EQ(bytes1, size);
    EXPECT_EQ(region2, nullptr);
    EXPECT_EQ(bytes2, 0u);
    std::memcpy(region1, bytes, size);
    EXPECT_TRUE(buffer->Unlock(region1, bytes1, region2, bytes2));
    return buffer;
  }
  AudioBuffer* Filled(const std::vector<int16_t>& samples) {
    return Filled(kOutputFormat, samples.data(), static_cast<DWORD>(samples.size() * 2));
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  static void Restart(AudioBuffer* buffer) {
    ASSERT_TRUE(buffer->SetCurrentPosition(0));
    ASSERT_TRUE(buffer->Play(0, 0, 0));
  }
  std::vector<int16_t> Pull(size_t samples) {
    std::vector<int16_t> out(samples, 12345);  // the mixer must overwrite every sample
    device->Mix(out.data(), out.size());
    return out;
  }

  // googletest builds a new fixture for each test, so no test hears another's buffers.
  AudioDevice* device = AudioDevice::CreateDetached();
};

TEST_F(Mixer, PlaysOnceThenFallsSilent) {
  AudioBuffer* buffer = Filled({1, 2, 3, 4, 5, 6});
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{0, 0, 0, 0}));  // not started yet
  Restart(buffer);
  EXPECT_TRUE(buffer->IsPlaying());
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{1, 2, 3, 4}));
  // Six samples fill one and a half pulls: the rest is padded with zeros, and the buffer counts as
  // stopped as soon as that pull has drained it.
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{5, 6, 0, 0}));
  EXPECT_FALSE(buffer->IsPlaying());
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{0, 0, 0, 0}));
  // Once finished, a plain Play starts over.
  ASSERT_TRUE(buffer->Play(0, 0, 0));
  EXPECT_EQ(Pull(2), (std::vector<int16_t>{1, 2}));
}

TEST_F(Mixer, ReplayRestartsInsteadOfLayering) {
  AudioBuffer* buffer = Filled({10, 20, 30, 40, 50, 60, 70, 80});
  ASSERT_NE(buffer, nullptr);
  Restart(buffer);
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{10, 20, 30, 40}));
  Restart(buffer);
  // Had the first playing gone on underneath, this pull would open with 10 + 50 = 60 instead of
  // 10.
  EXPECT_EQ(Pull(8), (std::vector<int16_t>{10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST_F(Mixer, SetPositionStartsMidwayInTheBuffersOwnBytes) {
  AudioBuffer* buffer = Filled({10, 20, 30, 40, 50, 60});
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(buffer->SetCurrentPosition(8));  // two stereo frames in
  ASSERT_TRUE(buffer->Play(0, 0, 0));
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{50, 60, 0, 0}));
  // The six samples take 12 bytes, so 13 lies past the end.
  EXPECT_FALSE(buffer->SetCurrentPosition(13));
}

TEST_F(Mixer, DifferentBuffersSoundTogether) {
  AudioBuffer* a = Filled({100, 200, 300, 400});
  AudioBuffer* b = Filled({-1, -2});
  ASSERT_TRUE(a && b);
  Restart(a);
  // Moves the first buffer on by one frame, so that the second joins it midway: 300 - 1 = 299 and
  // 400 - 2 = 398.
  Pull(2);
  Restart(b);
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{299, 398, 0, 0}));
}

TEST_F(Mixer, SumSaturatesAtBothLimits) {
  struct Case {
    std::vector<int16_t> a, b, c;
    int16_t expected;
  };
  // In the case of three loud buffers, 30000 + 30000 - 30000 gives 30000. Clamping after each
  // addition would give 32767 - 30000 = 2767.
  const Case cases[] = {
      {{30000, 0}, {30000, 0}, {0, 0}, 32767},
      {{-30000, 0}, {-30000, 0}, {0, 0}, -32768},
      {{32767, 0}, {1, 0}, {0, 0}, 32767},
      {{-32768, 0}, {-1, 0}, {0, 0}, -32768},
      // Clamped once after summing, so an overshoot is undone by a later buffer.
      {{30000, 0}, {30000, 0}, {-30000, 0}, 30000},
      {{20000, 0}, {-5000, 0}, {0, 0}, 15000},
  };
  for (const Case& c : cases) {
    AudioBuffer* buffers[] = {Filled(c.a), Filled(c.b), Filled(c.c)};
    for (AudioBuffer* buffer : buffers) Restart(buffer);
    // One pull of two samples plays these one-frame buffers to their end, so nothing is left to
    // sound in the next case.
    EXPECT_EQ(Pull(2)[0], c.expected) << c.a[0] << " + " << c.b[0] << " + " << c.c[0];
  }
}

TEST_F(Mixer, LongPullsStayContinuousAcrossInternalChunks) {
  // The ramp makes a dropped, repeated or swapped sample show up, and its top value, 9999, still
  // fits in 16 bits.
  std::vector<int16_t> ramp(10000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
  AudioBuffer* buffer = Filled(ramp);
  ASSERT_NE(buffer, nullptr);
  Restart(buffer);
  std::vector<int16_t> out = Pull(12000);
  EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), out.begin()));
  EXPECT_TRUE(std::all_of(out.begin() + 10000, out.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(Mixer, OtherFormatsAreConvertedOnceWhenUnlocked) {
  // 8-bit mono at half the output rate: each frame becomes about two stereo frames.
  std::vector<uint8_t> bytes(2205, 0xC0);  // a constant half-scale level
  AudioBuffer* buffer = Filled(MakeFormat(WAVE_FORMAT_PCM, 1, 22050, 8), bytes.data(),
                               static_cast<DWORD>(bytes.size()));
  ASSERT_NE(buffer, nullptr);
  // 2205 mono frames become twice as many at the output rate, with two samples each: 8820, give or
  // take rounding.
  EXPECT_NEAR(static_cast<double>(buffer->converted.size()), 2205.0 * 2 * 2, 4);
  Restart(buffer);
  std::vector<int16_t> out = Pull(buffer->converted.size());
  // Unsigned 8-bit sound is centred on 128, so 0xC0 is 64 steps up, and 64 * 256 = 16384. The
  // range checked keeps clear of both ends of the sound.
  for (size_t i = 1000; i < 3000; ++i) ASSERT_NEAR(out[i], 16384, 300) << i;
  EXPECT_EQ(out[1000], out[1001]);  // mono feeds both channels
}

// Two frames at six times the output rate last less than one output frame.
TEST_F(Mixer, SoundShorterThanAnOutputFrameConvertsToNothing) {
  const int16_t two[] = {20000, -20000};
  AudioBuffer* buffer = Filled(MakeFormat(WAVE_FORMAT_PCM, 1, 273169, 16), two, sizeof two);
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(buffer->converted.empty());
  // A buffer with nothing to play must still accept the rewind and the start.
  Restart(buffer);
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{0, 0, 0, 0}));
}

TEST_F(Mixer, UnfilledBufferPlaysNothing) {
  // Never locked or written, yet it can be started and adds only silence.
  AudioBuffer* buffer = device->CreateSoundBuffer(Describe(kOutputFormat, 64));
  ASSERT_NE(buffer, nullptr);
  Restart(buffer);
  EXPECT_EQ(Pull(4), (std::vector<int16_t>{0, 0, 0, 0}));
}

TEST(AudioBufferCreation, RefusesWhatCannotBePlayed) {
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    DWORD bytes;
  };
  WAVEFORMATEX badAlign = MakeFormat(WAVE_FORMAT_PCM, 2, 22050, 16);
  // Two channels of 16 bits need 4, so this field alone contradicts the others.
  badAlign.nBlockAlign = 3;
  // Sizes are mostly whole frames, so that the format is what gets refused: nine channels of 16
  // bits make 18-byte frames, and 20 of them are given. The last case holds 16777215 one-byte
  // frames at 100 a second, over 46 hours of sound.
  const Case cases[] = {
      {"24-bit PCM", MakeFormat(WAVE_FORMAT_PCM, 1, 22050, 24), 300},
      {"12-bit PCM", MakeFormat(WAVE_FORMAT_PCM, 1, 22050, 12), 300},
      {"compressed", MakeFormat(2, 1, 22050, 4), 300},
      {"64-bit float", MakeFormat(WAVE_FORMAT_IEEE_FLOAT, 1, 22050, 64), 320},
      {"no channels", MakeFormat(WAVE_FORMAT_PCM, 0, 22050, 16), 300},
      {"nine channels", MakeFormat(WAVE_FORMAT_PCM, 9, 22050, 16), 18 * 20},
      {"zero rate", MakeFormat(WAVE_FORMAT_PCM, 1, 0, 16), 300},
      {"absurd rate", MakeFormat(WAVE_FORMAT_PCM, 1, 100000000, 16), 300},
      {"block align disagrees", badAlign, 300},
      {"empty buffer", MakeFormat(WAVE_FORMAT_PCM, 1, 22050, 16), 0},
      {"smaller than a frame", MakeFormat(WAVE_FORMAT_PCM, 2, 22050, 32), 4},
      // Far more output than a sound effect could need.
      {"too long once converted", MakeFormat(WAVE_FORMAT_PCM, 1, 100, 8), 0x00FFFFFF},
  };
  AudioDevice* device = AudioDevice::CreateDetached();
  for (const Case& c : cases) {
    EXPECT_EQ(device->CreateSoundBuffer(Describe(c.format, c.bytes)), nullptr) << c.name;
  }
  AudioBufferDesc desc = Describe(kOutputFormat, 64);
  desc.format = nullptr;
  EXPECT_EQ(device->CreateSoundBuffer(desc), nullptr) << "no format";
  desc = Describe(kOutputFormat, 64);
  desc.size = 20;
  EXPECT_EQ(device->CreateSoundBuffer(desc), nullptr) << "foreign description size";
  // A refusal must leave nothing behind in the device's list.
  EXPECT_TRUE(device->buffers.empty());

  // What is accepted besides the output format itself.
  const WAVEFORMATEX accepted[] = {
      MakeFormat(WAVE_FORMAT_PCM, 1, 11025, 8),
      MakeFormat(WAVE_FORMAT_PCM, 2, 48000, 16),
      MakeFormat(WAVE_FORMAT_PCM, 6, 44100, 32),
      MakeFormat(WAVE_FORMAT_IEEE_FLOAT, 1, 8000, 32),
  };
  for (const WAVEFORMATEX& f : accepted) {
    // 480 bytes are whole frames in each of these formats, whose frames take 1, 4, 24 and 4 bytes.
    EXPECT_NE(device->CreateSoundBuffer(Describe(f, 480)), nullptr)
        << f.nChannels << " channels, " << f.wBitsPerSample << " bits";
  }
  device->Release();
}

TEST(AudioBufferLock, CoversOnlyTheBufferAndOneLockAtATime) {
  AudioDevice* device = AudioDevice::CreateDetached();
  AudioBuffer* buffer = device->CreateSoundBuffer(Describe(kOutputFormat, 16));
  ASSERT_NE(buffer, nullptr);
  void* r1;
  void* r2;
  DWORD n1, n2;
  EXPECT_FALSE(buffer->Unlock(nullptr, 0, nullptr, 0)) << "unlock without a lock";
  EXPECT_FALSE(buffer->Lock(0, 17, &r1, &n1, &r2, &n2, 0));
  EXPECT_FALSE(buffer->Lock(12, 8, &r1, &n1, &r2, &n2, 0));
  // In 32 bits this offset and size add up to 0x10, exactly the buffer's 16 bytes, so a check of
  // the plain sum would let it through.
  EXPECT_FALSE(buffer->Lock(0xFFFFFFF0u, 0x20, &r1, &n1, &r2, &n2, 0)) << "wrapping range";
  // Also shows that the refused locks above did not leave the buffer locked.
  ASSERT_TRUE(buffer->Lock(8, 8, &r1, &n1, &r2, &n2, 0));
  EXPECT_EQ(static_cast<uint8_t*>(r1), buffer->bytes.data() + 8);
  // The range itself is valid; only the lock still held makes this fail.
  EXPECT_FALSE(buffer->Lock(0, 16, &r1, &n1, &r2, &n2, 0)) << "second lock";
  EXPECT_TRUE(buffer->Unlock(r1, n1, r2, n2));
  device->Release();
}

}  // namespace
