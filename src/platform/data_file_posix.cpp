/*
 * Opens, measures and locates data files with POSIX calls. A file is accepted by looking at its
 * open descriptor, never at its path, and the same test of kind and size serves at opening and at
 * each later size check. The folder functions answer with an empty string on failure.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/data_file.h"

namespace platform {

namespace {
bool IsRegularWithin(const struct stat& st, int64_t maxBytes) {
  return S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<int64_t>(st.st_size) <= maxBytes;
}
}  // namespace

const char kPathSeparator = '/';

std::FILE* OpenRegularFile(const char* path, int64_t maxBytes, DataFileMode mode) {
  // Without O_NONBLOCK a pipe with no writer would hold open() for ever; what is
  // opened is judged by the descriptor, so nothing can change between look and use.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !IsRegularWithin(st, maxBytes)) {
    close(fd);
    return nullptr;
  }
  // Non-blocking mode was needed only for the open itself; the reads that follow should behave as
  // ordinary ones.
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, mode == kTextFile ? "r" : "rb");
  // Once fdopen succeeds the stream owns the descriptor and fclose closes it; on failure it is
  // still ours to close.
  if (!file) close(fd);
  return file;
}

int64_t DataFileSize(std::FILE* file, int64_t maxBytes) {
  struct stat st;
  if (!file || fstat(fileno(file), &st) != 0 || !IsRegularWithin(st, maxBytes)) return -1;
  return std::fseek(file, 0, SEEK_SET) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool DataPathExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

std::string ExecutableFolder() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", &buffer[0], buffer.size());
  // readlink cuts a long path without saying so, so a completely filled buffer counts as a
  // failure.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::string();
  buffer.resize(static_cast<size_t>(n));
  const size_t cut = buffer.find_last_of('/');
  // For a program directly under the root, "/game", the cut is 0 and one character is kept, giving
  // "/".
  return cut == std::string::npos ? std::string() : buffer.substr(0, cut ? cut : 1);
}

std::string WorkingFolder() {
  char* cwd = getcwd(nullptr, 0);
  const std::string folder = cwd ? cwd : "";
  std::free(cwd);
  return folder;
}

bool ChangeWorkingFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace platform
