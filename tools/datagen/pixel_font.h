// A small pixel font defined here, so the menu picture is the same on every machine:
// 16 x 16 Hangul syllables for the menu's item names and 5 x 7 capitals beneath them.
#pragma once

#include <string>

#include "datagen/image.h"

namespace datagen {

// Width in pixels of a UTF-8 text at the given scale.
int TextWidth(const std::string& text, int scale);
// Height of the tallest glyph of the text at the given scale.
int TextHeight(const std::string& text, int scale);
// Draws the text with its top-left corner at (x, y). A character without a glyph stops
// the generator: every text the content uses must be drawable.
void DrawText(Image& image, int x, int y, const std::string& text, int scale, Rgb color);

}  // namespace datagen
