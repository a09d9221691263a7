#include "sound/wave_file.h"

#include <cstdlib>
#include <cstring>

#include "platform/riff.h"

namespace {
constexpr uint32_t kWave = platform::MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = platform::MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = platform::MakeFourCC('d', 'a', 't', 'a');
constexpr uint32_t kPlainFormatSize = 16;
// Room for the largest sample block and any chunks around it; a longer file is
// refused before a single chunk header is read.
constexpr int64_t kMaxWaveFileBytes = 2 * int64_t{WaveFile::kMaxDataSize};

// Unsigned 8-bit samples are silent at their midpoint, every other format at zero.
uint8_t SilenceByte(const WAVEFORMATEX& format) {
  return format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 8 ? 0x80 : 0x00;
}
}  // namespace

WaveFile::WaveFile(const char* path) { loaded = Read(path) ? 1 : 0; }

WaveFile::~WaveFile() { FreeData(); }

bool WaveFile::Read(const char* path) {
  platform::RiffReader file;
  if (!path || !file.Open(path, kMaxWaveFileBytes)) return false;

  platform::RiffChunk riff, fmt, chunk;
  if (!file.DescendRiff(&riff, kWave)) return false;

  // The format block is 18 bytes; a plain 16-byte chunk lends the two bytes after it.
  if (!file.DescendChunk(&fmt, &riff, kFmt)) return false;
  if (fmt.size < kPlainFormatSize || fmt.end > file.FileSize()) return false;
  if (file.Read(&format, sizeof format) < static_cast<long>(kPlainFormatSize)) return false;
  if (!file.Ascend(fmt)) return false;

  if (!file.DescendChunk(&chunk, &riff, kData)) return false;
  if (chunk.size > kMaxDataSize) return false;
  dataSize = chunk.size;

  data = static_cast<uint8_t*>(std::malloc(dataSize ? dataSize : 1));
  if (!data) return false;
  long got = file.Read(data, static_cast<long>(dataSize));
  if (got < 0) return false;
  // A data chunk cut short by the end of the file keeps its declared length; the
  // missing tail plays as silence rather than whatever the heap held.
  std::memset(data + got, SilenceByte(format), dataSize - static_cast<uint32_t>(got));

  file.Close();
  return true;
}

void WaveFile::FreeData() {
  std::free(data);
  data = nullptr;
}
