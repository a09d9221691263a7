// RIFF chunk reading for the WAV loader: open a file, descend into chunks by id
// (a RIFF of a given form, or a child chunk searched from the current position),
// read their bytes and ascend past them. Plain stdio underneath; no SDL.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t kRiffId = MakeFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kListId = MakeFourCC('L', 'I', 'S', 'T');
// Far beyond any sound effect; a bigger file is not read at all.
constexpr int64_t kMaxRiffFileBytes = int64_t{64} << 20;

// Offsets are 64-bit whatever `long` is: a declared size near 4 GiB must land past the
// file, never wrap to before the chunk.
struct RiffChunk {
  uint32_t id = 0;
  uint32_t size = 0;       // as declared in the chunk header
  uint32_t formType = 0;   // RIFF and LIST chunks only
  int64_t dataOffset = 0;  // file offset of the chunk's data (after the form type for RIFF/LIST)
  int64_t end = 0;  // file offset just past the data, padding excluded; may lie past the file
};

class RiffReader {
 public:
  RiffReader() = default;
  ~RiffReader();
  RiffReader(const RiffReader&) = delete;
  RiffReader& operator=(const RiffReader&) = delete;

  // Only a regular file of at most maxBytes opens (see OpenDataFile).
  bool Open(const char* path, int64_t maxBytes = kMaxRiffFileBytes);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  int64_t FileSize() const { return fileSize_; }

  // Finds, among the top-level chunks from the start of the file, a RIFF chunk of
  // the given form type and leaves the position at the start of its contents. A RIFF
  // whose size field is 0, as a writer that never finished leaves it, runs to the end
  // of the file.
  bool DescendRiff(RiffChunk* chunk, uint32_t formType);
  // Finds a chunk with the given id from the current position to the end of the
  // parent's contents (or of the file), passing over other chunks; leaves the
  // position at the start of its data.
  bool DescendChunk(RiffChunk* chunk, const RiffChunk* parent, uint32_t id);
  // Moves past the chunk's data and its pad byte.
  bool Ascend(const RiffChunk& chunk);
  // Reads up to `bytes` bytes from the current position; returns the count read,
  // which is short only at the end of the file (as it was when opened), or -1 on
  // an error.
  long Read(void* dest, long bytes);

 private:
  bool ReadHeader(RiffChunk* chunk, int64_t limit);
  bool Seek(int64_t offset);

  std::FILE* file_ = nullptr;
  int64_t fileSize_ = 0;
  int64_t maxBytes_ = 0;
};
