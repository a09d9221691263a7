// The game's data files and the folder they live in. Readers open data files
// only through OpenDataFile, so a named pipe, a device or a huge file in place
// of one can neither block the game nor make it allocate without bound: such a
// file is simply not there. Plain C library and the operating system's own
// calls underneath (POSIX, or the Windows API); no SDL.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

enum DataFileMode { kBinaryFile, kTextFile };

// Opens `path` for reading when it is a regular file of at most `maxBytes`
// bytes; null otherwise (missing, unreadable, a directory, a pipe or device,
// or larger than the bound). Never waits for a writer. Text mode matters on
// Windows only, where the C library turns CR LF into LF.
std::FILE* OpenDataFile(const char* path, int64_t maxBytes, DataFileMode mode = kBinaryFile);

// The bound holds while a file is read, not only at open: a file that has grown
// past it since is unreadable. DataFileSize gives an opened file's size now (the
// position is left at the start), or -1 when it cannot be told or is over
// maxBytes. ReadDataFile reads an opened file whole into `bytes`, stopping once
// it has read more than maxBytes; false then, or on a read error.
int64_t DataFileSize(std::FILE* file, int64_t maxBytes);
bool ReadDataFile(std::FILE* file, int64_t maxBytes, std::string* bytes);

// Whether anything at all is at `path` (a file, a folder, a pipe...), without
// opening it.
bool DataPathExists(const char* path);

// For tests: called with the path of every data file once it has opened, before
// it is read.
void SetDataFileOpenedHook(void (*hook)(const char* path));

// The folder holding the running executable (no trailing separator), or ""
// when it cannot be told.
std::string ExecutableFolder();

// Where the game looks for its data, in order: the working directory, then
// the data/ beside the executable (the build tree's, or the Windows zip's),
// then, except on Windows, an installed ../share/tobrin/data beside it.
std::vector<std::string> DataFolderCandidates();

// Makes the first candidate that holds every one of `files` (paths relative to
// a data folder) the working directory; when none holds them all, the first
// that holds any of them. False when none does or it cannot be entered;
// `lookedIn` then names every folder tried.
bool EnterDataFolder(const char* const* files, size_t fileCount, std::string* lookedIn);

}  // namespace platform
