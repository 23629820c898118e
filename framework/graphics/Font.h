#pragma once

#include "framework/files/Color.h"
#include "framework/files/Rect.h"

#include <string>

namespace Zorva {

class Graphics;

// What the drawing context and the text layout need of a font: four metrics, widths and
// two draw operations. Texts are single-byte strings; the y given to a draw is the baseline.
// The base class measures every text as 0 wide and draws nothing; the kinds of font fill
// the metrics and override the rest.
class Font {
public:
    int mAscent = 0;            // from the top of a line to the baseline
    int mAscentPadding = 0;     // part of the ascent above the tallest glyphs
    int mHeight = 0;            // height of a line
    int mLineSpacingOffset = 0; // added to the height to give the distance between baselines

    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }
    virtual int StringWidth(const std::string& text);
    virtual int CharWidth(char ch);
    // The previous character allows kerning; the base ignores it.
    virtual int CharWidthKern(char ch, char previous);
    virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clipRect);
    // The same with glyphs placed at floating positions.
    virtual void DrawStringF(Graphics* g, int x, int y, const std::string& text, const Color& color,
                             const Rect& clipRect);
    // A new copy owned by the caller; none from the base.
    virtual Font* Duplicate();
};

} // namespace Zorva
