#include "sound/sound_bank.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "sound/wave_file.h"
#include "support/message_boxes.h"
#include "wav_builder.h"

using namespace wav_builder;

namespace {

std::vector<int> g_played;
void RecordPlay(int id) { g_played.push_back(id); }

const Format kOutput = {1, 2, 44100, 16};
const Format kLowRate8 = {1, 1, 11025, 8};
// A format the file reader takes but no sound device plays.
const Format kRefused = {1, 1, 44100, 12};

// 100 ms in the device's own format, a pattern that cannot occur by chance.
std::vector<int16_t> TurretSamples() {
  std::vector<int16_t> s(4410 * 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(1000 + (i * 37) % 5000);
  return s;
}

// 200 ms of a 220 Hz square wave at half scale, 8-bit mono: converted on the way.
Bytes ExplosionBytes() {
  Bytes b(2205);
  for (size_t i = 0; i < b.size(); ++i) b[i] = (i / 25) % 2 ? 0x40 : 0xC0;
  return b;
}

// Each test runs in a fresh working directory with a wave/ folder and a chosen driver.
class SoundBankTest : public testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir = cwd;
    ASSERT_TRUE(scratch.ok());
    dir = scratch.path();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory("wave"));
    UseDriver("dummy");
    g_played.clear();
    SoundBank::playObserver = RecordPlay;
  }
  void TearDown() override {
    delete g_soundBank;
    g_soundBank = nullptr;
    SoundBank::playObserver = nullptr;
    SetEnv("SDL_DISKAUDIOFILE", "");
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
  }
  // On Windows the device is DirectSound's default, whatever is asked for.
  static void UseDriver(const char* driver) { SetEnv("SDL_AUDIODRIVER", driver); }
  static void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    if (*value)
      setenv(name, value, 1);
    else
      unsetenv(name);
#endif
  }
  static void Write(const char* path, const Bytes& bytes) { ASSERT_TRUE(WriteFile(path, bytes)); }
  static void WriteGameSounds() {
    Write("wave/turret.wav", Wave(kOutput, Samples16(TurretSamples())));
    Write("wave/explode.wav", Wave(kLowRate8, ExplosionBytes()));
  }
  static SoundBank* OpenBank() {
    g_soundBank = new SoundBank(nullptr);
    return g_soundBank;
  }

  ScratchDir scratch;
  std::string oldDir, dir;
};

TEST_F(SoundBankTest, StartSoundLoadsFiringAsOneAndExplosionAsTwo) {
  WriteGameSounds();
  testing_boxes::Scope boxes;
  ASSERT_TRUE(StartSound(nullptr));
  ASSERT_NE(g_soundBank, nullptr);
  EXPECT_EQ(g_soundBank->count, 2);
  EXPECT_EQ(g_soundBank->sizes[1], 4410u * 4);
  EXPECT_EQ(g_soundBank->sizes[2], 2205u);
  EXPECT_TRUE(g_soundBank->Play(1));
  EXPECT_TRUE(g_soundBank->Play(2));
  EXPECT_EQ(g_played, (std::vector<int>{1, 2}));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SoundBankTest, MissingFiringSoundHandsItsIdToTheExplosion) {
  Write("wave/explode.wav", Wave(kLowRate8, ExplosionBytes()));
  ASSERT_TRUE(StartSound(nullptr));
  EXPECT_EQ(g_soundBank->count, 1);
  EXPECT_EQ(g_soundBank->sizes[1], 2205u);
  EXPECT_TRUE(g_soundBank->Play(1));
  EXPECT_FALSE(g_soundBank->Play(2));
}

#ifndef _WIN32  // no device in this process is a driver choice under SDL only
TEST_F(SoundBankTest, WithoutADeviceNothingLoadsNothingPlaysNothingShows) {
  WriteGameSounds();
  UseDriver("no-such-driver");
  testing_boxes::Scope boxes;
  EXPECT_FALSE(StartSound(nullptr));
  ASSERT_NE(g_soundBank, nullptr);
  EXPECT_FALSE(g_soundBank->IsAvailable());
  EXPECT_EQ(g_soundBank->count, 0);
  EXPECT_FALSE(g_soundBank->Play(1));
  EXPECT_FALSE(g_soundBank->Play(2));
  // A load asked for anyway refuses its buffer but crashes nothing.
  EXPECT_EQ(LoadSound("wave/turret.wav"), 0);
  EXPECT_FALSE(g_soundBank->Play(1));
  EXPECT_EQ(g_played, (std::vector<int>{1, 2, 1}));  // observers see every attempt
  EXPECT_TRUE(boxes.boxes().empty());
}
#endif

TEST_F(SoundBankTest, HundredSoundsFitAndTheHundredAndFirstIsRefused) {
  Write("wave/short.wav", Wave(kOutput, Samples16({1, 2, 3, 4})));
  ASSERT_TRUE(OpenBank()->IsAvailable());
  for (int id = 1; id <= 100; ++id) ASSERT_EQ(LoadSound("wave/short.wav"), id);
  EXPECT_EQ(LoadSound("wave/short.wav"), 0);
  EXPECT_EQ(g_soundBank->count, 100);
  for (int id = 1; id <= 100; ++id) EXPECT_TRUE(g_soundBank->Play(id)) << id;
}

TEST_F(SoundBankTest, PlayRefusesIdsNeverHandedOut) {
  Write("wave/short.wav", Wave(kOutput, Samples16({1, 2, 3, 4})));
  OpenBank();
  ASSERT_EQ(LoadSound("wave/short.wav"), 1);
  for (int id : {0, -1, 2, 100, 101, 1000}) EXPECT_FALSE(g_soundBank->Play(id)) << id;
}

TEST_F(SoundBankTest, UnreadableFileUsesNoIdButARefusedBufferUsesOne) {
  Write("wave/good.wav", Wave(kOutput, Samples16({1, 2, 3, 4})));
  Write("wave/refused.wav", Wave(kRefused, Bytes(30, 0)));
  Write("wave/empty.wav", Wave(kOutput, Bytes{}));
  Write("wave/broken.wav", Text("RIFF"));
  OpenBank();
  EXPECT_EQ(LoadSound("wave/missing.wav"), 0);
  EXPECT_EQ(LoadSound("wave/broken.wav"), 0);
  EXPECT_EQ(g_soundBank->count, 0);
  EXPECT_EQ(LoadSound("wave/refused.wav"), 0);
  EXPECT_EQ(LoadSound("wave/empty.wav"), 0);
  EXPECT_EQ(g_soundBank->count, 2);
  EXPECT_EQ(LoadSound("wave/good.wav"), 3);
  EXPECT_FALSE(g_soundBank->Play(1));
  EXPECT_FALSE(g_soundBank->Play(2));
  EXPECT_TRUE(g_soundBank->Play(3));
}

// The kinds an editor saves play; the formats no device takes cost their id, as any
// refused buffer does, and say in one line which file was not played.
TEST_F(SoundBankTest, CommonKindsPlayAndRefusedFormatsNameTheirFile) {
  const Format stereo24 = {1, 2, 44100, 24}, float32 = {3, 1, 22050, 32};
  const Format nine = {3, 9, 44100, 32}, aLaw = {6, 1, 8000, 8}, adpcm = {2, 1, 8000, 4};
  const Bytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  auto wave = [](const Bytes& fmtPayload, const Bytes& data, int64_t riffSize = -1) {
    return Riff("WAVE", Cat({Chunk("fmt ", fmtPayload), Chunk("data", data)}), riffSize);
  };
  const struct {
    const char* path;
    Bytes file;
    bool plays;
  } cases[] = {
      {"wave/pcm24.wav", wave(FmtPayload(stereo24), Samples24({0x123456, -0x10000, 256, 0})), true},
      {"wave/float.wav", wave(FmtPayload(float32), Floats({0.5f, -0.5f, 0, 1})), true},
      {"wave/extensible.wav", wave(ExtensiblePayload(kOutput, 1, 16), Samples16({1, 2, 3, 4})),
       true},
      {"wave/extensible-float.wav", wave(ExtensiblePayload(float32, 3, 32), Floats({0.1f, 0.2f})),
       true},
      {"wave/unsized.wav", wave(FmtPayload(kOutput), Samples16({5, 6, 7, 8}), 0), true},
      {"wave/a-law.wav", wave(FmtPayload(aLaw), Bytes(16, 0xD5)), false},
      {"wave/adpcm.wav", wave(FmtPayload(adpcm), Bytes(16, 0x11)), false},
      {"wave/nine.wav", wave(FmtPayload(nine), Floats(std::vector<float>(18, 0.5f))), false},
      {"wave/other.wav", wave(ExtensiblePayload(kOutput, 1, 16, other), Bytes(16, 0)), false},
  };
  for (const auto& c : cases) Write(c.path, c.file);
  OpenBank();
  int expectedId = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    const int id = LoadSound(c.path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_soundBank->count, ++expectedId);
    if (c.plays) {
      EXPECT_EQ(id, expectedId);
      EXPECT_TRUE(g_soundBank->Play(id));
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(id, 0);
      EXPECT_EQ(err.rfind(std::string(c.path) + ": not played: ", 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
#ifndef _WIN32  // the SDL device keeps the converted samples: here already its own format
  EXPECT_EQ(g_soundBank->buffers[1]->converted, (std::vector<int16_t>{0x1234, -256, 1, 0}));
#endif
}

TEST_F(SoundBankTest, FillBufferGuardsItsIdAndTheBufferSize) {
  Write("wave/short.wav", Wave(kOutput, Samples16({1, 2, 3, 4})));
  Write("wave/long.wav", Wave(kOutput, Samples16(std::vector<int16_t>(4000, 7))));
  Write("wave/refused.wav", Wave(kRefused, Bytes(30, 0)));
  OpenBank();
  ASSERT_EQ(LoadSound("wave/short.wav"), 1);
  ASSERT_EQ(LoadSound("wave/refused.wav"), 0);  // id 2 has no buffer
  WaveFile longWave("wave/long.wav");
  ASSERT_TRUE(longWave.loaded);
  for (int id : {0, -3, 2, 3}) EXPECT_FALSE(g_soundBank->FillBuffer(longWave, id)) << id;
  // A larger file than the buffer fills only the buffer.
  EXPECT_TRUE(g_soundBank->FillBuffer(longWave, 1));
#ifndef _WIN32  // the SDL device keeps the converted samples
  EXPECT_EQ(g_soundBank->buffers[1]->converted, (std::vector<int16_t>{7, 7, 7, 7}));
#endif
}

TEST_F(SoundBankTest, LoadSoundWithoutABankReturnsZero) {
  Write("wave/short.wav", Wave(kOutput, Samples16({1, 2, 3, 4})));
  EXPECT_EQ(LoadSound("wave/short.wav"), 0);
}

#ifndef _WIN32  // SDL's mixer and drivers, watched from inside
// The bank's own Play, heard through a device that is mixed by hand.
TEST_F(SoundBankTest, FiringAgainRestartsItAndAnExplosionSoundsWithIt) {
  Write("wave/fire.wav", Wave(kOutput, Samples16({10, 20, 30, 40, 50, 60})));
  Write("wave/boom.wav", Wave(kOutput, Samples16({1000, 1000})));
  UseDriver("no-such-driver");
  OpenBank()->directSound = AudioDevice::CreateDetached();
  ASSERT_EQ(LoadSound("wave/fire.wav"), 1);
  ASSERT_EQ(LoadSound("wave/boom.wav"), 2);
  std::vector<int16_t> out(4);
  auto pull = [&] {
    g_soundBank->directSound->Mix(out.data(), out.size());
    return out;
  };
  ASSERT_TRUE(g_soundBank->Play(1));
  EXPECT_EQ(pull(), (std::vector<int16_t>{10, 20, 30, 40}));
  ASSERT_TRUE(g_soundBank->Play(1));
  ASSERT_TRUE(g_soundBank->Play(2));
  EXPECT_EQ(pull(), (std::vector<int16_t>{1010, 1020, 30, 40}));
  EXPECT_EQ(pull(), (std::vector<int16_t>{50, 60, 0, 0}));
}

// Waits until the sound has played through on the device thread.
bool WaitUntilSilent(AudioBuffer* buffer) {
  for (int i = 0; i < 300 && buffer->IsPlaying(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !buffer->IsPlaying();
}

TEST_F(SoundBankTest, DiskDriverOutputHoldsFiringThenExplosion) {
  std::string out = dir + "/out.raw";
  UseDriver("disk");
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  WriteGameSounds();
  ASSERT_TRUE(StartSound(nullptr));
  ASSERT_EQ(g_soundBank->count, 2);
  ASSERT_TRUE(g_soundBank->Play(1));
  ASSERT_TRUE(WaitUntilSilent(g_soundBank->buffers[1]));
  ASSERT_TRUE(g_soundBank->Play(2));
  ASSERT_TRUE(WaitUntilSilent(g_soundBank->buffers[2]));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  delete g_soundBank;  // closes the device, which completes the file
  g_soundBank = nullptr;

  std::FILE* file = std::fopen(out.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<int16_t> mixed;
  int16_t chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, sizeof(int16_t), 4096, file)) > 0)
    mixed.insert(mixed.end(), chunk, chunk + got);
  std::fclose(file);

  // The firing sound comes out sample for sample: no conversion, nothing else playing.
  std::vector<int16_t> turret = TurretSamples();
  auto at = std::search(mixed.begin(), mixed.end(), turret.begin(), turret.end());
  ASSERT_NE(at, mixed.end()) << "firing sound not in " << mixed.size() << " samples";

  // The explosion follows: about 8820 stereo frames at half scale after conversion.
  auto after = at + static_cast<long>(turret.size());
  std::vector<int> loud;
  for (auto it = after; it != mixed.end(); ++it)
    if (std::abs(*it) > 12000) loud.push_back(std::abs(*it));
  EXPECT_GT(loud.size(), 8820u * 2 * 9 / 10);
  EXPECT_LT(loud.size(), 8820u * 2 * 11 / 10);
  // The resampler rings at the square's edges; its level in between is what was written.
  ASSERT_FALSE(loud.empty());
  std::nth_element(loud.begin(), loud.begin() + loud.size() / 2, loud.end());
  EXPECT_NEAR(loud[loud.size() / 2], 16384, 600);
}
#endif  // _WIN32

}  // namespace
