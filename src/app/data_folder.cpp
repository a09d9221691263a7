/*
 * Finds the folder that holds the game's files and makes it the working folder, so that relative
 * paths resolve there. Candidates are listed in order of preference, each is scored by how many of
 * the named files it holds, and the scores pick one.
 */
#include "app/data_folder.h"

#include "platform/data_file.h"

namespace {
size_t FilesHeld(const std::string& folder, const char* const* files, size_t fileCount) {
  size_t held = 0;
  for (size_t i = 0; i < fileCount; ++i) {
    const std::string path = folder + platform::kPathSeparator + files[i];
    held += platform::DataPathExists(path.c_str()) ? 1 : 0;
  }
  return held;
}
}  // namespace

std::vector<std::string> DataFolderCandidates() {
  std::vector<std::string> folders{"."};
  const std::string exe = platform::ExecutableFolder();
  if (!exe.empty()) {
    const std::string sep(1, platform::kPathSeparator);
    folders.push_back(exe + sep + "data");
#ifndef _WIN32
    // Only Linux installs put the data there; a Windows player's box names none of it.
    folders.push_back(exe + sep + ".." + sep + "share" + sep + "tobrin" + sep + "data");
#endif
  }
  return folders;
}

bool EnterDataFolder(const char* const* files, size_t fileCount, std::string* lookedIn) {
  const std::vector<std::string> folders = DataFolderCandidates();
  std::vector<size_t> held;
  for (const std::string& folder : folders) held.push_back(FilesHeld(folder, files, fileCount));
  // A whole set first; a partial one only when there is no whole set anywhere.
  for (bool whole : {true, false}) {
    for (size_t i = 0; i < folders.size(); ++i) {
      // With five files and counts of 2, 5 and 0, the first pass skips "." for the second folder;
      // with 2, 3 and 0, the second pass stays in ".", since order decides and not the higher
      // count.
      if (held[i] == 0 || (whole && held[i] < fileCount)) continue;
      if (folders[i] == "." || platform::ChangeWorkingFolder(folders[i])) return true;
    }
  }
  std::string tried;
  for (const std::string& folder : folders) {
    // "." would tell a reader nothing, so the working folder's path replaces it unless that comes
    // back empty.
    const std::string working = folder == "." ? platform::WorkingFolder() : std::string();
    tried += (tried.empty() ? "" : ", ") + (working.empty() ? folder : working);
  }
  if (lookedIn) *lookedIn = tried;
  return false;
}
