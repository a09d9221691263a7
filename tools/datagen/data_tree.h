// Writes the game's whole data tree (models, grounds, object lists, textures, sounds).
#pragma once

#include <string>

namespace datagen {

// Writes every file below `root` (created as needed). The output depends on nothing but
// this code, so two runs give the same bytes. On failure returns false and says why.
bool WriteDataTree(const std::string& root, std::string* error);

}  // namespace datagen
