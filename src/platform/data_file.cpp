// What the two systems' halves of the data files share: plain C library only.
#include "platform/data_file.h"

namespace platform {

namespace {
void (*g_openedHook)(const char* path) = nullptr;
}  // namespace

void SetDataFileOpenedHook(void (*hook)(const char* path)) { g_openedHook = hook; }

std::FILE* OpenDataFile(const char* path, int64_t maxBytes, DataFileMode mode) {
  if (!path) return nullptr;
  std::FILE* file = OpenRegularFile(path, maxBytes, mode);
  if (file && g_openedHook) g_openedHook(path);
  return file;
}

bool ReadDataFile(std::FILE* file, int64_t maxBytes, std::string* bytes) {
  bytes->clear();
  if (DataFileSize(file, maxBytes) < 0) return false;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (static_cast<int64_t>(bytes->size() + got) > maxBytes) {
      bytes->clear();
      return false;
    }
    bytes->append(chunk, got);
  }
  // A directory, for one, opens but cannot be read; a file read to its end may
  // still have grown past the bound meanwhile.
  if (std::ferror(file) || DataFileSize(file, maxBytes) < 0) {
    bytes->clear();
    return false;
  }
  return true;
}

}  // namespace platform
