// tobrin_datagen FOLDER: writes the game's data tree into FOLDER.
#include <cstdio>
#include <string>

#include "datagen/data_tree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!datagen::WriteDataTree(argv[1], &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  return 0;
}
