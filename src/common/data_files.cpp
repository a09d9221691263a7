/*
 * Expands data_files.def into a path-and-kind table and counts its entries.
 */
#include "common/data_files.h"

const DataFileEntry kGameDataFiles[] = {
#define DATA_FILE(path, kind) {path, kind},
#include "common/data_files.def"
#undef DATA_FILE
};
const size_t kGameDataFileCount = sizeof kGameDataFiles / sizeof kGameDataFiles[0];
