#pragma once

#include <string>

namespace Zorva {
class Font;
}

// The text as it fits a width in the font: whole when it fits, otherwise cut at the end
// with "..." (only "..." when not even one character fits with it). Without a font the
// text is returned whole.
std::string CutToWidth(Zorva::Font* font, const std::string& text, int width);
