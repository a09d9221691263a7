// Where the game looks for its data folder, and entering it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// In order: the working directory, then the data/ beside the executable (the
// build tree's, or the Windows zip's), then, except on Windows, an installed
// ../share/tobrin/data beside it.
std::vector<std::string> DataFolderCandidates();

// Makes the first candidate that holds every one of `files` (paths relative to
// a data folder) the working directory; when none holds them all, the first
// that holds any of them. False when none does or it cannot be entered;
// `lookedIn` then names every folder tried.
bool EnterDataFolder(const char* const* files, size_t fileCount, std::string* lookedIn);
