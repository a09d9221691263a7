#include "platform/data_file.h"

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include "platform/utf16_win.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace platform {

namespace {
void (*g_openedHook)(const char* path) = nullptr;

std::FILE* Opened(const char* path, std::FILE* file) {
  if (file && g_openedHook) g_openedHook(path);
  return file;
}
}  // namespace

void SetDataFileOpenedHook(void (*hook)(const char* path)) { g_openedHook = hook; }

#ifdef _WIN32
namespace {
bool IsRegularWithin(const struct _stat64& st, int64_t maxBytes) {
  return (st.st_mode & _S_IFMT) == _S_IFREG && st.st_size >= 0 && st.st_size <= maxBytes;
}

const char kSeparators[] = "\\/";
}  // namespace

std::FILE* OpenDataFile(const char* path, int64_t maxBytes, DataFileMode mode) {
  if (!path) return nullptr;
  const std::wstring wide = Utf8ToWide(path);
  struct _stat64 st;
  // Devices (NUL, CON) and pipes are refused before they are opened.
  if (wide.empty() || _wstat64(wide.c_str(), &st) != 0 || !IsRegularWithin(st, maxBytes))
    return nullptr;
  std::FILE* file = _wfopen(wide.c_str(), mode == kTextFile ? L"r" : L"rb");
  if (!file) return nullptr;
  if (_fstat64(_fileno(file), &st) != 0 || !IsRegularWithin(st, maxBytes)) {
    std::fclose(file);
    return nullptr;
  }
  return Opened(path, file);
}

int64_t DataFileSize(std::FILE* file, int64_t maxBytes) {
  struct _stat64 st;
  if (!file || _fstat64(_fileno(file), &st) != 0 || !IsRegularWithin(st, maxBytes)) return -1;
  return std::fseek(file, 0, SEEK_SET) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string ExecutableFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    if (buffer.size() >= 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  const size_t cut = buffer.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::string() : WideToUtf8(buffer.substr(0, cut).c_str());
}

namespace {
bool Exists(const std::string& path) {
  struct _stat64 st;
  return _wstat64(Utf8ToWide(path.c_str()).c_str(), &st) == 0;
}
bool ChangeFolder(const std::string& path) {
  return _wchdir(Utf8ToWide(path.c_str()).c_str()) == 0;
}
}  // namespace

bool DataPathExists(const char* path) { return path && Exists(path); }

#else

namespace {
bool IsRegularWithin(const struct stat& st, int64_t maxBytes) {
  return S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<int64_t>(st.st_size) <= maxBytes;
}

const char kSeparators[] = "/";

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
bool ChangeFolder(const std::string& path) { return chdir(path.c_str()) == 0; }
}  // namespace

std::FILE* OpenDataFile(const char* path, int64_t maxBytes, DataFileMode mode) {
  if (!path) return nullptr;
  // Without O_NONBLOCK a pipe with no writer would hold open() for ever; what is
  // opened is judged by the descriptor, so nothing can change between look and use.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !IsRegularWithin(st, maxBytes)) {
    close(fd);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, mode == kTextFile ? "r" : "rb");
  if (!file) close(fd);
  return Opened(path, file);
}

int64_t DataFileSize(std::FILE* file, int64_t maxBytes) {
  struct stat st;
  if (!file || fstat(fileno(file), &st) != 0 || !IsRegularWithin(st, maxBytes)) return -1;
  return std::fseek(file, 0, SEEK_SET) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool DataPathExists(const char* path) { return path && Exists(path); }

std::string ExecutableFolder() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", &buffer[0], buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::string();
  buffer.resize(static_cast<size_t>(n));
  const size_t cut = buffer.find_last_of('/');
  return cut == std::string::npos ? std::string() : buffer.substr(0, cut ? cut : 1);
}

#endif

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

std::vector<std::string> DataFolderCandidates() {
  std::vector<std::string> folders{"."};
  const std::string exe = ExecutableFolder();
  if (!exe.empty()) {
    const char sep = kSeparators[0];
    folders.push_back(exe + sep + "data");
#ifndef _WIN32
    // Only Linux installs put the data there; a Windows player's box names none of it.
    folders.push_back(exe + sep + ".." + sep + "share" + sep + "tobrin" + sep + "data");
#endif
  }
  return folders;
}

namespace {
size_t FilesHeld(const std::string& folder, const char* const* files, size_t fileCount) {
  size_t held = 0;
  for (size_t i = 0; i < fileCount; ++i) held += Exists(folder + kSeparators[0] + files[i]) ? 1 : 0;
  return held;
}
}  // namespace

bool EnterDataFolder(const char* const* files, size_t fileCount, std::string* lookedIn) {
  const std::vector<std::string> folders = DataFolderCandidates();
  std::vector<size_t> held;
  for (const std::string& folder : folders) held.push_back(FilesHeld(folder, files, fileCount));
  // A whole set first; a partial one only when there is no whole set anywhere.
  for (bool whole : {true, false}) {
    for (size_t i = 0; i < folders.size(); ++i) {
      if (held[i] == 0 || (whole && held[i] < fileCount)) continue;
      if (folders[i] == "." || ChangeFolder(folders[i])) return true;
    }
  }
  std::string tried;
  for (const std::string& folder : folders) {
    std::string shown = folder;
    if (folder == ".") {
#ifdef _WIN32
      wchar_t* cwd = _wgetcwd(nullptr, 0);
      if (cwd) shown = WideToUtf8(cwd);
#else
      char* cwd = getcwd(nullptr, 0);
      if (cwd) shown = cwd;
#endif
      std::free(cwd);
    }
    tried += (tried.empty() ? "" : ", ") + shown;
  }
  if (lookedIn) *lookedIn = tried;
  return false;
}

}  // namespace platform
