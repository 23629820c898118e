#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Platform {

// The logical resolution of the screen in dots per inch, which turns point sizes into
// pixels: 96 unless the application sets another.
int ScreenDotsPerInch();
void SetScreenDotsPerInch(int dotsPerInch);

// The installed family that stands in for a face name of the Windows desktop: "Arial",
// "Arial Unicode MS" and "Tahoma" become "DejaVu Sans", "Courier New" "DejaVu Sans Mono"
// (letter case ignored); other names stay as they are.
std::string SubstituteFontFace(const std::string& faceName);

// A system font of one pixel size, found through fontconfig and drawn with FreeType:
// the text service behind the framework's system fonts. Texts are bytes in code page
// 1252. Glyphs are hinted, advances whole pixels, with no kerning; bold and italic are
// synthesised when the matched face lacks them. One object may be used from several
// threads; it takes its own lock.
class SystemFont {
public:
    // Null when no face can be opened at all.
    static std::unique_ptr<SystemFont> Create(const std::string& faceName, int pixelHeight, bool bold, bool italic,
                                              bool underline);
    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    const std::string& FaceName() const { return mFaceName; } // as asked for
    const std::string& FilePath() const { return mFilePath; } // of the face that was matched
    int PixelHeight() const { return mPixelHeight; }         // the em height in pixels
    bool Bold() const { return mBold; }
    bool Italic() const { return mItalic; }
    bool Underline() const { return mUnderline; }
    int Ascent() const { return mAscent; } // from the top of a line to the baseline
    int Descent() const { return mDescent; }
    int Height() const { return mAscent + mDescent; }

    // The width in pixels of the widest line; lines end at "\n", "\r" or "\r\n".
    int MeasureText(const std::string& text);
    // Adds the anti-aliased coverage (0 to 255) of the text, drawn as one line with its
    // pen starting at x and its baseline at y, into a bitmap of one byte per pixel;
    // whatever falls outside the bitmap is cut off. Control characters draw nothing.
    void RenderText(const std::string& text, int x, int y, uint8_t* coverage, int width, int height, int stride);

private:
    struct Glyph;
    struct Face;
    SystemFont();
    Glyph& GlyphOf(uint8_t byte);

    std::unique_ptr<Face> mFace;
    std::unique_ptr<Glyph[]> mGlyphs; // by byte, rendered on first use
    std::mutex mMutex;
    std::string mFaceName;
    std::string mFilePath;
    int mPixelHeight = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    bool mEmbolden = false; // the face is not bold itself
    bool mOblique = false;  // the face is not italic itself
    int mAscent = 0;
    int mDescent = 0;
    int mUnderlineTop = 0; // rows below the baseline
    int mUnderlineThickness = 0;
};

} // namespace Platform
