#include "sound/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/riff.h"

namespace {
constexpr uint32_t kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = MakeFourCC('d', 'a', 't', 'a');
constexpr uint32_t kPlainFormatSize = 16;
// The extensible block: the 18 bytes, then valid bits, channel mask and sub-format.
constexpr uint32_t kExtensibleFormatSize = 40;
constexpr uint32_t kExtensionBytes = kExtensibleFormatSize - sizeof(WAVEFORMATEX);
constexpr WORD kExtensibleTag = 0xFFFE;
constexpr WORD kPcmTag = 1;
constexpr WORD kFloatTag = 3;
// Every sub-format GUID ends in these twelve bytes; its first four hold the plain tag.
constexpr uint8_t kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                        0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Room for the largest sample block and any chunks around it; a longer file is
// refused before a single chunk header is read.
constexpr int64_t kMaxWaveFileBytes = 2 * int64_t{WaveFile::kMaxDataSize};

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The plain tag an extensible block stands for, or 0 for a sub-format of its own.
WORD SubFormatTag(const uint8_t* extension) {
  const uint8_t* guid = extension + 6;  // after valid bits and channel mask
  const uint32_t tag = Le32(guid);
  if (tag > 0xFFFF || std::memcmp(guid + 4, kSubFormatTail, sizeof kSubFormatTail) != 0) return 0;
  return static_cast<WORD>(tag);
}

// How the samples are stored: 8- and 16-bit integers go to the device as they are;
// wider integers and floats become 16-bit first, which both backends play.
enum class Samples { kAsStored, kWideInteger, kFloat, kUnknown };

Samples Kind(WORD tag, const WAVEFORMATEX& f) {
  const bool whole = f.nChannels > 0 && f.wBitsPerSample % 8 == 0 &&
                     f.nBlockAlign == f.nChannels * (f.wBitsPerSample / 8);
  if (tag == kPcmTag && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16))
    return Samples::kAsStored;
  if (!whole) return Samples::kUnknown;
  if (tag == kPcmTag && (f.wBitsPerSample == 24 || f.wBitsPerSample == 32))
    return Samples::kWideInteger;
  if (tag == kFloatTag && (f.wBitsPerSample == 32 || f.wBitsPerSample == 64))
    return Samples::kFloat;
  return Samples::kUnknown;
}

// Full scale is +-1; beyond it the sample saturates, and a NaN is silence.
int16_t FromFloat(double v) {
  if (!(v == v)) return 0;
  if (v > 1.0) v = 1.0;
  if (v < -1.0) v = -1.0;
  return static_cast<int16_t>(std::lround(v * 32767.0));
}

// One stored sample of `bytes` bytes as 16 bits: the top two bytes of an integer
// (as the device's converter takes them), a float rounded.
int16_t SixteenBits(const uint8_t* in, int bytes, Samples kind) {
  if (kind == Samples::kWideInteger)
    return static_cast<int16_t>(in[bytes - 2] | in[bytes - 1] << 8);
  uint64_t raw = 0;
  for (int i = bytes - 1; i >= 0; --i) raw = raw << 8 | in[i];
  if (bytes == 4) {
    float f;
    const uint32_t r32 = static_cast<uint32_t>(raw);
    std::memcpy(&f, &r32, sizeof f);
    return FromFloat(f);
  }
  double d;
  std::memcpy(&d, &raw, sizeof d);
  return FromFloat(d);
}

// Unsigned 8-bit samples are silent at their midpoint, every other format at zero.
uint8_t SilenceByte(WORD tag, const WAVEFORMATEX& format) {
  return tag == kPcmTag && format.wBitsPerSample == 8 ? 0x80 : 0x00;
}
}  // namespace

WaveFile::WaveFile(const char* path) { loaded = Read(path) ? 1 : 0; }

WaveFile::~WaveFile() { FreeData(); }

bool WaveFile::Read(const char* path) {
  RiffReader file;
  // A file that is not there (or not a plain file within the bound) costs its sound quietly.
  if (!path || !file.Open(path, kMaxWaveFileBytes)) return false;
  const char* why = ReadChunks(file);
  if (!why) return true;
  FreeData();
  dataSize = 0;
  std::fprintf(stderr, "%s: not played: %s\n", path, why);
  std::fflush(stderr);
  return false;
}

const char* WaveFile::ReadChunks(RiffReader& file) {
  RiffChunk riff, fmt, chunk;
  if (!file.DescendRiff(&riff, kWave)) return "it is not a RIFF file of form WAVE";

  // The format block is 18 bytes; a plain 16-byte chunk lends the two bytes after it.
  if (!file.DescendChunk(&fmt, &riff, kFmt)) return "it has no \"fmt \" chunk";
  if (fmt.size < kPlainFormatSize || fmt.end > file.FileSize())
    return "its \"fmt \" chunk is cut short";
  if (file.Read(&format, sizeof format) < static_cast<long>(kPlainFormatSize))
    return "its \"fmt \" chunk is cut short";
  WORD tag = format.wFormatTag;
  if (tag == kExtensibleTag) {
    uint8_t extension[kExtensionBytes];
    if (fmt.size < kExtensibleFormatSize ||
        file.Read(extension, sizeof extension) != static_cast<long>(sizeof extension))
      return "its extensible \"fmt \" chunk is cut short";
    tag = SubFormatTag(extension);
  }
  if (!file.Ascend(fmt)) return "its \"fmt \" chunk is cut short";

  if (!file.DescendChunk(&chunk, &riff, kData)) return "it has no \"data\" chunk after \"fmt \"";
  if (chunk.size > kMaxDataSize) return "its \"data\" chunk is larger than 16 MiB";
  dataSize = chunk.size;

  data = static_cast<uint8_t*>(std::malloc(dataSize ? dataSize : 1));
  if (!data) return "there is no memory for its samples";
  long got = file.Read(data, static_cast<long>(dataSize));
  if (got < 0) return "its samples cannot be read";
  // A data chunk cut short by the end of the file keeps its declared length; the
  // missing tail plays as silence rather than whatever the heap held.
  std::memset(data + got, SilenceByte(tag, format), dataSize - static_cast<uint32_t>(got));
  file.Close();
  ToDeviceSamples(tag, static_cast<uint32_t>(got));
  return nullptr;
}

void WaveFile::ToDeviceSamples(WORD tag, uint32_t storedBytes) {
  const Samples kind = Kind(tag, format);
  if (kind == Samples::kUnknown) return;  // handed on as it stands: the device refuses it
  if (kind == Samples::kAsStored) {
    // An extensible block of plain samples becomes the plain block it stands for.
    if (format.wFormatTag == kExtensibleTag) {
      format.wFormatTag = WAVE_FORMAT_PCM;
      format.cbSize = 0;
    }
    return;
  }
  const int bytes = format.wBitsPerSample / 8;
  const uint32_t samples = dataSize / format.nBlockAlign * format.nChannels;
  const uint32_t stored = std::min(samples, storedBytes / bytes);
  // In place: each 16-bit sample lands before the stored one it comes from.
  for (uint32_t i = 0; i < stored; ++i) {
    const uint16_t v = static_cast<uint16_t>(SixteenBits(data + i * bytes, bytes, kind));
    data[2 * i] = static_cast<uint8_t>(v);
    data[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  // The silence that stands in for a tail cut off by the end of the file.
  std::memset(data + 2 * stored, 0, 2 * (samples - stored));
  dataSize = samples * 2;
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(2 * format.nChannels);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.cbSize = 0;
}

void WaveFile::FreeData() {
  std::free(data);
  data = nullptr;
}
