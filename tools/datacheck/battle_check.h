// The battlefield's layout rules: nothing can be hit from beyond its view range, the
// groups come one after the other a short drive apart and in sight, each can be fought
// from cover, and the orbit after a game over never hides the highlighted menu item.
#pragma once

#include <ostream>
#include <string>

namespace datacheck {

// Returns the number of faults, each written as a line to `out`.
int CheckBattlefield(const std::string& groundPath, const std::string& listPath,
                     const std::string& probePath, std::ostream& out);

}  // namespace datacheck
