// Checks a data tree with the game's own readers and reports every fault it finds.
#pragma once

#include <ostream>
#include <string>

namespace datacheck {

// Checks every file the game reads below `root`; writes one line per fault ("file: face N:
// what is wrong") to `out` and returns the number of faults.
int CheckDataTree(const std::string& root, std::ostream& out);

}  // namespace datacheck
