#include "sound/riff.h"

#include <algorithm>

#include "platform/data_file.h"

namespace {
uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Chunks are word aligned: an odd-sized chunk is followed by one pad byte.
int64_t PaddedEnd(const RiffChunk& chunk) { return chunk.end + (chunk.size & 1u); }
}  // namespace

RiffReader::~RiffReader() { Close(); }

bool RiffReader::Open(const char* path, int64_t maxBytes) {
  Close();
  file_ = platform::OpenDataFile(path, maxBytes);
  if (!file_) return false;
  // A file that has grown past the bound since it opened is not read at all.
  const int64_t size = platform::DataFileSize(file_, maxBytes);
  if (size < 0) {
    Close();
    return false;
  }
  fileSize_ = size;
  maxBytes_ = maxBytes;
  return true;
}

void RiffReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  fileSize_ = 0;
}

// Every offset sought lies within the file, which the opener bounds far below 2 GiB.
bool RiffReader::Seek(int64_t offset) {
  return file_ && offset >= 0 && offset <= fileSize_ &&
         std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

// Reads the 8-byte header at the current position; it must lie before `limit`.
bool RiffReader::ReadHeader(RiffChunk* chunk, int64_t limit) {
  const int64_t at = std::ftell(file_);
  if (at < 0 || at + 8 > limit) return false;
  uint8_t header[8];
  if (std::fread(header, 1, sizeof header, file_) != sizeof header) return false;
  chunk->id = ReadLE32(header);
  chunk->size = ReadLE32(header + 4);
  chunk->formType = 0;
  chunk->dataOffset = at + 8;
  chunk->end = chunk->dataOffset + chunk->size;
  return true;
}

bool RiffReader::DescendRiff(RiffChunk* chunk, uint32_t formType) {
  if (!Seek(0)) return false;
  RiffChunk found;
  while (ReadHeader(&found, fileSize_)) {
    const bool unsized = found.size == 0;
    if (found.id == kRiffId && (found.size >= 4 || unsized)) {
      uint8_t form[4];
      if (std::fread(form, 1, sizeof form, file_) != sizeof form) return false;
      if (ReadLE32(form) == formType) {
        found.formType = formType;
        found.dataOffset += 4;
        if (unsized) found.end = fileSize_;
        *chunk = found;
        return true;
      }
      if (unsized) return false;  // it would hold everything after it
    }
    // A RIFF cut short by the end of the file is still searched; any other chunk
    // must fit, or what follows it cannot be found.
    const int64_t next = PaddedEnd(found);
    if (found.end > fileSize_ || !Seek(std::min(next, fileSize_))) return false;
  }
  return false;
}

bool RiffReader::DescendChunk(RiffChunk* chunk, const RiffChunk* parent, uint32_t id) {
  if (!file_) return false;
  const int64_t limit = parent ? std::min(parent->end, fileSize_) : fileSize_;
  RiffChunk found;
  while (ReadHeader(&found, limit)) {
    if (found.id == id) {
      *chunk = found;
      return true;
    }
    // A passed-over chunk that runs past its parent hides everything after it.
    if (found.end > limit || !Seek(std::min(PaddedEnd(found), limit))) return false;
  }
  return false;
}

// A chunk that ends the file may lack its pad byte.
bool RiffReader::Ascend(const RiffChunk& chunk) {
  return Seek(std::min(PaddedEnd(chunk), fileSize_));
}

long RiffReader::Read(void* dest, long bytes) {
  if (!file_ || bytes < 0) return -1;
  // Nothing past the size the file had when it opened: what it grew by since is not read.
  const long at = std::ftell(file_);
  if (at < 0) return -1;
  bytes = static_cast<long>(std::max<int64_t>(0, std::min<int64_t>(bytes, fileSize_ - at)));
  size_t got = std::fread(dest, 1, static_cast<size_t>(bytes), file_);
  // A file that outgrew the bound while it was read is unreadable.
  if (std::ferror(file_) || platform::DataFileSize(file_, maxBytes_) < 0 ||
      std::fseek(file_, at + static_cast<long>(got), SEEK_SET) != 0) {
    return -1;
  }
  return static_cast<long>(got);
}
