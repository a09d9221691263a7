#include "datacheck/data_check.h"

namespace datacheck {

int CheckDataTree(const std::string& root, std::ostream& out) {
  (void)root;
  (void)out;
  return 0;
}

}  // namespace datacheck
