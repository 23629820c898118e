/*
 * A fake Image for tests that turns each overridden drawing call into one text line, so a test can
 * compare the calls made by code under test with expected strings. The Describe helpers give the
 * shared formats: rectangles as (x,y,w,h), colours as eight hex digits of ToInt, and other numbers
 * in %g form. Every override builds its line and appends it to mCalls through Log. Take hands the
 * collected lines to the caller and leaves the log empty, so each check sees only the calls made
 * since the previous Take.
 */
#pragma once

#include "framework/graphics/Image.h"

#include <cstdio>
#include <string>
#include <vector>

namespace GraphicsTesting {

using Zorva::Color;
using Zorva::Image;
using Zorva::Rect;

// Writes the fields in the order x, y, width, height, with no spaces: Rect(1, 2, 3, 4) gives
// "(1,2,3,4)".
inline std::string Describe(const Rect& r)
{
    return "(" + std::to_string(r.mX) + "," + std::to_string(r.mY) + "," + std::to_string(r.mWidth) + ","
        + std::to_string(r.mHeight) + ")";
}

// Zero-padded lowercase hex of ToInt, so a value of 0xFF0000 reads "00ff0000"; the 16-byte buffer
// holds the eight digits and the terminator.
inline std::string Describe(const Color& c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", c.ToInt());
    return text;
}

// %g drops trailing zeros and keeps six significant digits: 2.0 gives "2", 0.5 gives "0.5",
// 1.2345678 gives "1.23457". Float arguments are promoted and also use this overload.
inline std::string Describe(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A drawing target that records every call it gets, one line per call.
class RecordingImage : public Image {
public:
    // Sets only the size fields inherited from Image and allocates nothing, so a draw call has no
    // effect except the line it logs.
    RecordingImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }

    // Public so a test can read it directly; Take is the way to read and clear it in one step.
    std::vector<std::string> mCalls;

    void FillRect(const Rect& rect, const Color& color, int mode) override
    {
        Log("FillRect " + Describe(rect) + " " + Describe(color) + " m" + std::to_string(mode));
    }
    void DrawRect(const Rect& rect, const Color& color, int mode) override
    {
        Log("DrawRect " + Describe(rect) + " " + Describe(color) + " m" + std::to_string(mode));
    }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode) override
    {
        Log("DrawLine " + Describe(x1) + "," + Describe(y1) + " " + Describe(x2) + "," + Describe(y2) + " "
            + Describe(color) + " m" + std::to_string(mode));
    }
    // The source image pointer is unnamed and never logged, so blits from different sources with
    // the same arguments give identical lines.
    void Blit(Image*, int x, int y, const Rect& src, const Color& color, int mode) override
    {
        Log("Blit " + std::to_string(x) + "," + std::to_string(y) + " " + Describe(src) + " " + Describe(color)
            + " m" + std::to_string(mode));
    }
    void BlitMirror(Image*, int x, int y, const Rect& src, const Color& color, int mode) override
    {
        Log("BlitMirror " + std::to_string(x) + "," + std::to_string(y) + " " + Describe(src) + " "
            + Describe(color) + " m" + std::to_string(mode));
    }
    void BlitF(Image*, float x, float y, const Rect& src, const Rect& clip, const Color& color, int mode) override
    {
        Log("BlitF " + Describe(x) + "," + Describe(y) + " " + Describe(src) + " clip" + Describe(clip) + " "
            + Describe(color) + " m" + std::to_string(mode));
    }
    void BlitRotated(Image*, float x, float y, const Rect& src, const Rect& clip, const Color& color, int mode,
                     double angle, float cx, float cy) override
    {
        Log("BlitRotated " + Describe(x) + "," + Describe(y) + " " + Describe(src) + " clip" + Describe(clip)
            + " " + Describe(color) + " m" + std::to_string(mode) + " a" + Describe(angle) + " c" + Describe(cx)
            + "," + Describe(cy));
    }
    // " fast" is appended only when fast is true, so a line with no suffix means false;
    // StretchBlitMirror and the linear flags follow the same rule.
    void StretchBlit(Image*, const Rect& dest, const Rect& src, const Rect& clip, const Color& color, int mode,
                     bool fast) override
    {
        Log("StretchBlit " + Describe(dest) + " " + Describe(src) + " clip" + Describe(clip) + " "
            + Describe(color) + " m" + std::to_string(mode) + (fast ? " fast" : ""));
    }
    void StretchBlitMirror(Image*, const Rect& dest, const Rect& src, const Rect& clip, const Color& color,
                           int mode, bool fast) override
    {
        Log("StretchBlitMirror " + Describe(dest) + " " + Describe(src) + " clip" + Describe(clip) + " "
            + Describe(color) + " m" + std::to_string(mode) + (fast ? " fast" : ""));
    }
    // Only the top two rows of the matrix are written, as "[a b c; d e f]"; the third row does not
    // appear in the line.
    void BlitMatrix(Image*, float x, float y, const Zorva::Matrix3x3& m, const Rect& clip, const Color& color,
                    int mode, const Rect& src, bool linear) override
    {
        Log("BlitMatrix " + Describe(x) + "," + Describe(y) + " [" + Describe(m.m[0][0]) + " " + Describe(m.m[0][1])
            + " " + Describe(m.m[0][2]) + "; " + Describe(m.m[1][0]) + " " + Describe(m.m[1][1]) + " "
            + Describe(m.m[1][2]) + "] " + Describe(src) + " clip" + Describe(clip) + " " + Describe(color) + " m"
            + std::to_string(mode) + (linear ? " linear" : ""));
    }
    // count is a number of triangles, and 3 * count vertices are read from v, so v must hold at
    // least that many. With count 0 only "Triangles 0" and the trailing fields are logged. Only
    // each vertex's x and y are recorded.
    void BlitTrianglesTex(Image*, const Zorva::TriVertex* v, int count, const Rect& clip, const Color& color,
                          int mode, float ox, float oy, bool linear) override
    {
        std::string line = "Triangles " + std::to_string(count);
        for (int i = 0; i < 3 * count; ++i)
            line += " " + Describe(v[i].x) + "," + Describe(v[i].y);
        Log(line + " clip" + Describe(clip) + " " + Describe(color) + " m" + std::to_string(mode) + " o"
            + Describe(ox) + "," + Describe(oy) + (linear ? " linear" : ""));
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        // The local starts empty, so the swap hands back every logged line and leaves mCalls empty
        // for the next round of calls.
        calls.swap(mCalls);
        return calls;
    }

private:
    void Log(const std::string& line) { mCalls.push_back(line); }
};

} // namespace GraphicsTesting
