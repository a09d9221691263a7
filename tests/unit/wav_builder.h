// Builds small RIFF/WAVE images byte by byte for the sound tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace wav_builder {

typedef std::vector<uint8_t> Bytes;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline Bytes Text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A chunk whose header declares `declared` bytes (its real length unless given);
// an odd length gets its pad byte.
inline Bytes Chunk(const char* id, const Bytes& payload, int64_t declared = -1) {
  Bytes b = Text(id);
  Put32(b, static_cast<uint32_t>(declared < 0 ? payload.size() : declared));
  b.insert(b.end(), payload.begin(), payload.end());
  if (payload.size() & 1) b.push_back(0);
  return b;
}

inline Bytes Riff(const char* form, const Bytes& chunks, int64_t declared = -1) {
  return Chunk("RIFF", Cat({Text(form), chunks}), declared);
}

struct Format {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
};

// The 16 bytes of a plain "fmt " payload; `extra` appends a cbSize field.
inline Bytes FmtPayload(const Format& f, bool extra = false) {
  Bytes b;
  uint16_t align = static_cast<uint16_t>(f.channels * f.bits / 8);
  Put16(b, f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  Put32(b, f.rate * align);
  Put16(b, align);
  Put16(b, f.bits);
  if (extra) Put16(b, 0);
  return b;
}

// The payload of an extensible "fmt " chunk (40 bytes) whose sub-format GUID stands for
// `subTag`; `tail` replaces the GUID's last twelve bytes when given.
inline Bytes ExtensiblePayload(Format f, uint16_t subTag, uint16_t validBits,
                               const Bytes& tail = {}) {
  f.tag = 0xFFFE;
  Bytes b = FmtPayload(f);
  Put16(b, 22);
  Put16(b, validBits);
  Put32(b, f.channels == 2 ? 3 : 4);  // front left and right, or front centre
  Put32(b, subTag);
  const Bytes guidTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  const Bytes& t = tail.empty() ? guidTail : tail;
  b.insert(b.end(), t.begin(), t.end());
  return b;
}

inline Bytes Samples16(const std::vector<int16_t>& s) {
  Bytes b;
  for (int16_t v : s) Put16(b, static_cast<uint16_t>(v));
  return b;
}
inline Bytes Samples24(const std::vector<int32_t>& s) {
  Bytes b;
  for (int32_t v : s) {
    Put16(b, static_cast<uint32_t>(v) & 0xFFFF);
    b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 16));
  }
  return b;
}
inline Bytes Samples32(const std::vector<int32_t>& s) {
  Bytes b;
  for (int32_t v : s) Put32(b, static_cast<uint32_t>(v));
  return b;
}
inline Bytes Floats(const std::vector<float>& s) {
  Bytes b;
  for (float v : s) {
    uint32_t raw;
    std::memcpy(&raw, &v, sizeof raw);
    Put32(b, raw);
  }
  return b;
}
inline Bytes Doubles(const std::vector<double>& s) {
  Bytes b;
  for (double v : s) {
    uint64_t raw;
    std::memcpy(&raw, &v, sizeof raw);
    Put32(b, static_cast<uint32_t>(raw));
    Put32(b, static_cast<uint32_t>(raw >> 32));
  }
  return b;
}

// A complete file: "fmt " then "data".
inline Bytes Wave(const Format& f, const Bytes& data) {
  return Riff("WAVE", Cat({Chunk("fmt ", FmtPayload(f)), Chunk("data", data)}));
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// A directory of this process's own, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir() : path_(testing_scratch::MakeDir("tobrin_sound_")) {}
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace wav_builder
