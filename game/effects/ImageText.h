#pragma once

#include "framework/files/Rect.h"
#include "framework/files/Transform2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zorva {
class Font;
class Graphics;
class Image;
class ImageFont;
} // namespace Zorva

// One character of an ImageText: where its glyph lies in the glyph image, and the
// character as the font maps it.
struct ImageTextGlyph {
    Zorva::Rect mRect;
    uint8_t mChar = 0;
};

// A text broken into one glyph record per character of an image font, so that text
// effects can move, turn, scale and fade every letter on its own. Only the font's first
// layer is used. Any other kind of font gives no glyphs.
class ImageText {
public:
    Zorva::ImageFont* mFont = nullptr; // not owned
    std::string mText;
    int mX = 0; // the position given, kept for the owning effect
    int mY = 0;
    int mTotalWidth = 0; // sum of the characters' widths
    int mHeight = 0;     // the font's height
    Zorva::Image* mGlyphImage = nullptr; // the first layer's image; not owned
    std::vector<ImageTextGlyph> mGlyphs;

    ImageText(const std::string& text, Zorva::Font* font, int x, int y);
    virtual ~ImageText() = default;

    int GlyphCount() const { return int(mGlyphs.size()); }
    // Draws glyph index at the transform's origin; an index outside the glyphs draws nothing.
    void DrawGlyph(Zorva::Graphics* g, int index, const Zorva::Transform2D& transform) const;
    int CharWidth(char ch) const;

private:
    void Layout();
};
