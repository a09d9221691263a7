// The game's data files as the system holds them. Readers open data files only
// through OpenDataFile, so a named pipe, a device or a huge file in place of one
// can neither block the game nor make it allocate without bound: such a file is
// simply not there. The game's choice of where its data folder is stands in
// app/data_folder.h, over the few folder services here. Plain C library and the
// operating system's own calls underneath (data_file_posix.cpp, or the Windows
// API in data_file_win.cpp); no SDL.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// Folders, for the search of the data folder. The separator joins the paths
// the system is given and shown; the folder holding the running executable
// and the working directory come without a trailing one, and as "" when they
// cannot be told.
extern const char kPathSeparator;
std::string ExecutableFolder();
std::string WorkingFolder();
bool ChangeWorkingFolder(const std::string& path);

// The system's half of OpenDataFile, which the shared half wraps; readers call
// OpenDataFile.
std::FILE* OpenRegularFile(const char* path, int64_t maxBytes, DataFileMode mode);

}  // namespace platform
