#include "datagen/data_tree.h"

namespace datagen {

bool WriteDataTree(const std::string& root, std::string* error) {
  (void)root;
  (void)error;
  return true;
}

}  // namespace datagen
