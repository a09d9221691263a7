// Checks a data tree with the game's own readers and reports every fault it finds.
#pragma once

#include <ostream>
#include <string>

namespace datacheck {

// Checks every file the game reads below `root`; writes one line per fault ("file: group
// G face F: what is wrong") to `out` and returns the number of faults. The readers' own
// message boxes are not intercepted here: a caller that wants them counted installs a
// message box hook around the call.
int CheckDataTree(const std::string& root, std::ostream& out);

// The single-file checks the tree check is made of. `name` is how faults name the file.
int CheckMeshFile(const std::string& path, const std::string& name, bool isGround,
                  std::ostream& out);
int CheckBitmap(const std::string& path, const std::string& name, std::ostream& out);

}  // namespace datacheck
