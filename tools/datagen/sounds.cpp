// The firing and explosion sounds, synthesised, and the WAV file around them.

#include <algorithm>
#include <cmath>

#include "datagen/bytes.h"
#include "datagen/content.h"

namespace datagen {
namespace {
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A fixed-seed generator: the same noise on every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double Next() {  // -1 .. 1
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// Scales to a peak of 90 % and fades the last `fade` seconds out, so no click ends it.
Sound Finish(std::vector<double> wave, double fade) {
  double peak = 1e-9;
  for (double v : wave) peak = std::max(peak, std::fabs(v));
  Sound sound{kRate, {}};
  size_t fadeSamples = static_cast<size_t>(fade * kRate);
  for (size_t i = 0; i < wave.size(); ++i) {
    double gain = 0.9 / peak;
    size_t left = wave.size() - i;
    if (left < fadeSamples) gain *= static_cast<double>(left) / fadeSamples;
    sound.samples.push_back(static_cast<int16_t>(std::lround(wave[i] * gain * 32767)));
  }
  return sound;
}


}  // namespace

Sound SynthesiseFiring() {
  const int n = kRate * 4 / 10;
  Noise noise(7);
  std::vector<double> wave(n);
  double low = 0, phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The blast: noise whose brightness falls quickly.
    double cutoff = 0.05 + 0.6 * std::exp(-t / 0.03);
    low += cutoff * (noise.Next() - low);
    double blast = low * (1 - std::exp(-t / 0.002)) * std::exp(-t / 0.07);
    // The thump of the gun: a falling low tone.
    phase += 2 * kPi * (48 + 90 * std::exp(-t / 0.05)) / kRate;
    double thump = std::sin(phase) * std::exp(-t / 0.11);
    wave[i] = 0.8 * blast + 0.6 * thump;
  }
  return Finish(wave, 0.03);
}

Sound SynthesiseExplosion() {
  const int n = kRate * 12 / 10;
  Noise noise(13);
  std::vector<double> wave(n);
  double low = 0, lower = 0, phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double cutoff = 0.03 + 0.3 * std::exp(-t / 0.15);
    low += cutoff * (noise.Next() - low);
    lower += 0.02 * (low - lower);
    double roar = (low + 2.5 * lower) * (1 - std::exp(-t / 0.004)) * std::exp(-t / 0.38);
    phase += 2 * kPi * (36 + 30 * std::exp(-t / 0.2)) / kRate;
    double rumble = std::sin(phase) * std::exp(-t / 0.5) * (1 - std::exp(-t / 0.01));
    // Debris: sparse crackles in the first half.
    double crackle = 0;
    double r = noise.Next();
    if (t < 0.7 && r > 0.996) crackle = noise.Next() * std::exp(-t / 0.3);
    wave[i] = 0.9 * roar + 0.5 * rumble + 0.6 * crackle;
  }
  return Finish(wave, 0.12);
}

std::string EncodeWav(const Sound& sound) {
  const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
  std::string out = "RIFF";
  Put32(out, 4 + (8 + 18) + (8 + dataBytes));
  out += "WAVE";
  // An 18-byte format block (with cbSize 0) so that a reader taking 18 bytes from the
  // chunk finds them all inside it.
  out += "fmt ";
  Put32(out, 18);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sound.sampleRate));
  Put32(out, static_cast<uint32_t>(sound.sampleRate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  Put16(out, 0);
  out += "data";
  Put32(out, dataBytes);
  for (int16_t s : sound.samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace datagen
