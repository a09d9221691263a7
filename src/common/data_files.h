// The game's data files, listed once (data_files.def).
#pragma once

#include <cstddef>

enum DataFileKind {
  kTitleList,
  kPlayList,
  kTitleGround,
  kPlayGround,
  kTexture,
  kBanner,
  kSound,
  kHull,
  kTankModel,
  kTurretModel,
};

struct DataFileEntry {
  const char* path;
  DataFileKind kind;
};

extern const DataFileEntry kGameDataFiles[];
extern const size_t kGameDataFileCount;

// The object lists and grounds: a folder holding all of them is a data set of the
// game, whatever else it lacks (each missing file then has its own outcome).
inline bool IsSceneFile(DataFileKind kind) {
  return kind == kTitleList || kind == kPlayList || kind == kTitleGround || kind == kPlayGround;
}
