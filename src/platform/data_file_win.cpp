/*
 * Opens, measures and locates data files through the wide-character Windows calls, converting
 * paths from and to UTF-8 at the edges. A file is tested for kind and size by its path before
 * opening and again by its handle afterwards. The folder functions answer with an empty string on
 * failure.
 */
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cstdlib>

#include "platform/data_file.h"
#include "platform/utf16_win.h"

namespace platform {

namespace {
bool IsRegularWithin(const struct _stat64& st, int64_t maxBytes) {
  return (st.st_mode & _S_IFMT) == _S_IFREG && st.st_size >= 0 && st.st_size <= maxBytes;
}
}  // namespace

const char kPathSeparator = '\\';

std::FILE* OpenRegularFile(const char* path, int64_t maxBytes, DataFileMode mode) {
  const std::wstring wide = Utf8ToWide(path);
  struct _stat64 st;
  // Devices (NUL, CON) and pipes are refused before they are opened.
  if (wide.empty() || _wstat64(wide.c_str(), &st) != 0 || !IsRegularWithin(st, maxBytes))
    return nullptr;
  std::FILE* file = _wfopen(wide.c_str(), mode == kTextFile ? L"r" : L"rb");
  if (!file) return nullptr;
  // The file at this path may have been replaced or have grown since the first test, so the opened
  // one is judged again.
  if (_fstat64(_fileno(file), &st) != 0 || !IsRegularWithin(st, maxBytes)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

int64_t DataFileSize(std::FILE* file, int64_t maxBytes) {
  struct _stat64 st;
  if (!file || _fstat64(_fileno(file), &st) != 0 || !IsRegularWithin(st, maxBytes)) return -1;
  return std::fseek(file, 0, SEEK_SET) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool DataPathExists(const char* path) {
  struct _stat64 st;
  return path && _wstat64(Utf8ToWide(path).c_str(), &st) == 0;
}

std::string ExecutableFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // A result equal to the buffer size means the path was cut, so the loop doubles the buffer and
    // asks again: 260, 520 and so on up to 33280 characters, then gives up.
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

std::string WorkingFolder() {
  wchar_t* cwd = _wgetcwd(nullptr, 0);
  const std::string folder = cwd ? WideToUtf8(cwd) : std::string();
  // _wgetcwd allocated this buffer, so it is freed here; freeing null after a failure does
  // nothing.
  std::free(cwd);
  return folder;
}

bool ChangeWorkingFolder(const std::string& path) {
  return _wchdir(Utf8ToWide(path.c_str()).c_str()) == 0;
}

}  // namespace platform
