// The battlefield's layout rules: nothing can be hit from beyond its view range, the
// groups come one after the other a short drive apart and in sight, each can be fought
// from cover, and the orbit after a game over never hides the highlighted menu item.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "world/vector.h"

namespace datacheck {

// Returns the number of faults, each written as a line to `out`.
int CheckBattlefield(const std::string& groundPath, const std::string& listPath,
                     const std::string& probePath, std::ostream& out);

// The places of the grid those rules are held on: every one the player's tank drives to from
// its start, at the start's height. Empty when a file cannot be read.
std::vector<Vector3> DrivablePlaces(const std::string& groundPath, const std::string& listPath,
                                    const std::string& probePath);

}  // namespace datacheck
