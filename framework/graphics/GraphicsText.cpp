// The text operations of Graphics: plain strings, colour markup and word wrapping.
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Truncate.h"

#include <algorithm>

namespace Zorva {

namespace {

// Upper- and lower-case hex digits give their values, and any other character counts as 0, so a
// malformed marker still yields a colour.
int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return 0;
}

// The colour of the marker whose caret is at text[at]; at least 8 characters follow from at.
uint32_t MarkerColor(const std::string& text, size_t at, uint32_t previousColor)
{
    // A marker starting with 'o' gives previousColor only when the six characters after the caret
    // are exactly "oldclr"; any other such word gives black (0).
    if (text[at + 1] == 'o')
        return text.compare(at + 1, 6, "oldclr") == 0 ? previousColor : 0;
    uint32_t color = 0;
    // Six digits are shifted in from high to low, so ^FF8000^ gives 0xFF8000, and the alpha byte
    // stays 0.
    for (size_t k = 1; k <= 6; ++k)
        color = (color << 4) | uint32_t(HexDigit(text[at + k]));
    return color;
}

} // namespace

void Graphics::DrawString(const std::string& text, int x, int y, bool floatPositions)
{
    if (!mFont)
        return;
    if (floatPositions)
        mFont->DrawStringF(this, x, y, text, mColor, mClipRect);
    else
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::StringWidth(const std::string& text)
{
    return mFont ? mFont->StringWidth(text) : 0;
}

int Graphics::DrawMarkupString(const std::string& text, int x, int y, int width, int justification, bool draw,
                               int start, int length, int previousColor, bool floatPositions)
{
    if (!mFont)
        return 0;
    // -1 is swapped for the packed current colour before the recursive measuring call, so that
    // call receives a real colour.
    if (previousColor == -1)
        previousColor = int(mColor.ToInt());
    // Centring or right alignment first measures the same range with justification -1 and draw
    // false, which does not recurse again and leaves mColor alone. Width 100 and measured 60 move
    // x by 20 when centred, or by 40 when right-aligned.
    if (draw && (justification == 0 || justification == 1)) {
        int measured = DrawMarkupString(text, x, y, width, -1, false, start, length, previousColor, floatPositions);
        x += justification == 0 ? (width - measured) / 2 : width - measured;
    }

    const int64_t textLength = int64_t(text.size());
    // The arithmetic is 64-bit so that start + length cannot overflow. A negative length, or one
    // running past the text, ends at the text's end.
    const int64_t from = std::clamp<int64_t>(start, 0, textLength);
    const int64_t end = length < 0 || int64_t(start) + length > textLength ? textLength : int64_t(start) + length;

    auto drawRun = [&](const std::string& run, int offset) {
        if (floatPositions)
            mFont->DrawStringF(this, x + offset, y, run, mColor, mClipRect);
        else
            mFont->DrawString(this, x + offset, y, run, mColor, mClipRect);
    };

    std::string run;
    int offset = 0;
    for (int64_t i = from; i < end;) {
        char ch = text[size_t(i)];
        // With markup off, a caret is an ordinary character.
        if (ch != '^' || !mColorMarkup) {
            run += ch;
            ++i;
            continue;
        }
        if (i + 1 < end && text[size_t(i + 1)] == '^') {
            run += '^';
            i += 2;
            continue;
        }
        // A caret with fewer than 8 characters left before end stops the scan, and the pending run
        // is still drawn.
        if (end - i < 8)
            break;
        // The run collected so far is drawn in the old colour before the switch. Only red, green
        // and blue change, and alpha keeps its value. The offset advances the same way when only
        // measuring, so both passes return equal widths.
        uint32_t color = MarkerColor(text, size_t(i), uint32_t(previousColor));
        if (draw) {
            drawRun(run, offset);
            mColor.mRed = int((color >> 16) & 0xFF);
            mColor.mGreen = int((color >> 8) & 0xFF);
            mColor.mBlue = int(color & 0xFF);
        }
        offset += mFont->StringWidth(run);
        run.clear();
        i += 8;
    }
    if (draw)
        drawRun(run, offset);
    // Runs are measured separately, so there is no kerning across a marker.
    return offset + mFont->StringWidth(run);
}

int Graphics::DrawStringWrapped(const Rect& rect, const std::string& text, int lineSpacing, int justification,
                                int* maxWidth, int length, int* lineWidth)
{
    if (!mFont)
        return 0;
    // Markers leave their last colour set, so the caller's colour is restored at the end.
    const Color savedColor = mColor;
    int previousColor = int(savedColor.ToInt());
    if (savedColor.mAlpha == 255)
        previousColor &= 0x00FFFFFF; // never -1, which would mean "the current colour"

    // The cap keeps int indices and the i + 8 marker skip from overflowing.
    const int textLength = int(std::min<size_t>(text.size(), size_t(INT32_MAX / 2)));
    if (length < 0)
        length = textLength;
    if (lineSpacing == -1)
        lineSpacing = mFont->GetLineSpacing();

    int baseline = mFont->GetAscent() - mFont->GetAscentPadding();
    // A given *lineWidth makes the first line continue after earlier text, and the drawing is
    // shifted by the same amount.
    int accumulated = lineWidth ? *lineWidth : 0;
    int xOffset = accumulated;
    int lineStart = 0;
    int breakAt = -1;
    char previous = 0;
    char ch = 0;
    int widest = 0;

    auto drawLine = [&](int from, int count) {
        return DrawMarkupString(text, rect.mX + xOffset, rect.mY + baseline, rect.mWidth, justification, true, from,
                                count, previousColor, false);
    };

    for (int i = 0; i < textLength;) {
        ch = text[size_t(i)];
        // A marker is skipped whole. For ^^ the index moves to the second caret, which is measured
        // as one '^'.
        if (ch == '^' && mColorMarkup && i + 1 < textLength) {
            if (text[size_t(i + 1)] != '^') {
                i += 8; // a marker has no width
                continue;
            }
            ++i;
        }
        if (ch == ' ')
            breakAt = i;
        // Setting accumulated past the width forces a break at this character, and the character
        // itself is not drawn.
        if (ch == '\n' || ch == '|') {
            accumulated = rect.mWidth + 1;
            breakAt = i;
            ++i;
        }
        accumulated += mFont->CharWidthKern(ch, previous);
        previous = ch;
        if (accumulated <= rect.mWidth) {
            ++i;
            continue;
        }

        int counted;
        int nextLine;
        // A line is drawn only while its translated baseline lies within the clip extended by one
        // lineSpacing, but every line still advances the baseline.
        if (breakAt >= 0) {
            int lineBaseline = rect.mY + baseline;
            int lineTop = TruncToInt(float(lineBaseline) + mTranslateY);
            int count = breakAt > length ? length - lineStart : breakAt - lineStart;
            if (lineTop >= mClipRect.mY && lineTop < mClipRect.mY + mClipRect.mHeight + lineSpacing && count > 0)
                drawLine(lineStart, count);
            counted = xOffset + accumulated;
            if (counted < 0)
                break;
            // Blanks after a break are skipped unless the break was a newline, so a new paragraph
            // keeps its leading blanks.
            nextLine = breakAt + 1;
            if (ch != '\n')
                while (nextLine < textLength && text[size_t(nextLine)] == ' ')
                    ++nextLine;
        } else {
            // With no blank to break at, the line is cut before the overflowing character. A
            // single character wider than the rectangle still advances one character, so the loop
            // always moves on.
            if (i == lineStart)
                ++i;
            int count = std::min(i, length) - lineStart;
            if (count <= 0)
                break;
            counted = drawLine(lineStart, count);
            if (counted < 0)
                break;
            if (lineWidth)
                *lineWidth = counted;
            nextLine = i;
        }
        widest = std::max(widest, counted);
        baseline += lineSpacing;
        accumulated = 0;
        xOffset = 0;
        previous = 0;
        breakAt = -1;
        lineStart = nextLine;
        i = nextLine;
    }

    // Text left after the loop becomes the last line, and text ending in a newline adds an empty
    // line.
    if (lineStart < textLength) {
        int count = std::min(textLength, length) - lineStart;
        if (count > 0) {
            int drawn = drawLine(lineStart, count);
            if (drawn >= 0) {
                widest = std::max(widest, drawn);
                if (lineWidth)
                    *lineWidth = drawn;
                baseline += lineSpacing;
            }
        }
    } else if (ch == '\n') {
        baseline += lineSpacing;
        if (lineWidth)
            *lineWidth = 0;
    }

    mColor = savedColor;
    if (maxWidth)
        *maxWidth = widest;
    // The baseline has already moved one spacing past the last line. With ascent 12, padding 2,
    // spacing 15 and descent 4, one line gives 10 + 15 - 15 + 4 = 14.
    return baseline - lineSpacing + mFont->GetDescent();
}

int Graphics::GetWrappedHeight(int width, const std::string& text, int lineSpacing, int* maxWidth)
{
    // A context without a target draws into an image that ignores everything, so the full layout
    // runs without output. Only the font is taken over, and colour markup stays on by default.
    Graphics measure(nullptr);
    measure.mFont = mFont;
    return measure.DrawStringWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1, nullptr);
}

} // namespace Zorva
