#pragma once

// Makes an image font from a TrueType file: one glyph sheet per layer (white glyphs whose
// alpha is their coverage, so the text colour tints them) and a font descriptor that
// places them. The fill layer is always made; an outline layer (the glyphs widened by a
// stroke) and a shadow layer (the outermost shape, moved and optionally softened) are
// optional, each with a base order of its own so that every shadow lies under every
// outline and every outline under every fill. Baked, the font has the fill layer alone,
// its glyphs coloured: the shadow and the outline painted under a fill that runs from
// white at the top of the line to a colour of its own at the baseline. Effects that
// draw a font's first layer only show the whole look then.

#include <cstdint>
#include <string>
#include <vector>

namespace FontGen {

struct LayerColor {
    double mRed = 0;
    double mGreen = 0;
    double mBlue = 0;
    double mAlpha = 1;
};

// How the glyphs are fitted to the pixel grid: by the face's own instructions, or by the
// light auto-hinter, which fits heights only and so keeps every horizontal stroke on whole
// rows.
enum class Hinting { Normal, Light };

struct FontGenOptions {
    std::string mFontFile;  // the TrueType (or other FreeType) face
    int mFaceIndex = 0;
    int mPixelSize = 16;    // em height in pixels
    int mPointSize = 0;     // the size the descriptor names; 0 takes the pixel size
    std::string mName;      // base of the output names: <name>.txt, <name>_fill.png...
    std::vector<uint8_t> mCharacters; // code page 1252 bytes; empty takes every printable one
    int mOutlineWidth = 0;  // pixels; 0 makes no outline layer
    int mOutlineOrder = -1;
    LayerColor mOutlineColor{0, 0, 0, 1};
    bool mShadow = false;
    int mShadowX = 2;
    int mShadowY = 2;
    int mShadowBlur = 0;    // box-blur radius in pixels
    int mShadowOrder = -2;
    LayerColor mShadowColor{0, 0, 0, 0.5};
    bool mKerning = true;   // pairs from the face's kerning table
    bool mBaked = false;    // one coloured layer holding the shadow and the outline
    LayerColor mFillBottom{1, 1, 1, 1}; // the baked fill's colour at the baseline
    int mSheetWidth = 512;  // sheets are at most this wide and grow downward
    Hinting mHinting = Hinting::Normal;
    int mEmboldenX = 0;     // 1/64 pixels by which every stroke is thickened across
    int mEmboldenY = 0;     // and down (horizontal strokes)
    int mSpacing = 0;       // pixels added to every advance: room between the letters
    int mWordSpacing = 0;   // pixels added to the space's advance: room between the words
    // A scale (between 0 and 1) at which the font is also drawn by whole rows and columns, as
    // the software screen stretches each glyph's picture; 0 for none. The pictures are then
    // padded so that the rows and columns left out there break no letter's shape (its pieces
    // of ink, the clear gaps between them, its holes) nor a stroke or gap one pixel thin; most
    // span the same rows, so that the letters keep one baseline there. Two letters that would
    // touch there anywhere on the pixel grid, or at full size, get the least extra kerning
    // that keeps them apart.
    double mKeepAtScale = 0;
};

// One glyph sheet, pixels 0xAARRGGBB from the top row.
struct GeneratedSheet {
    std::string mFileName; // without folder
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;
};

// One glyph as placed by the descriptor.
struct GeneratedGlyph {
    uint8_t mCharacter = 0;
    int mX = 0; // rectangle in the layer's sheet
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mOffsetX = 0; // from the pen and the top of the line
    int mOffsetY = 0;
};

struct GeneratedLayer {
    std::string mName;
    GeneratedSheet mSheet;
    std::vector<GeneratedGlyph> mGlyphs; // in the order of the character list
};

struct GeneratedFont {
    std::string mDescriptorFileName;
    std::string mDescriptor; // the descriptor's text, bytes in code page 1252
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    std::vector<uint8_t> mCharacters;
    std::vector<int> mAdvances;                 // by position in mCharacters
    std::vector<std::string> mKerningPairs;     // two characters each
    std::vector<int> mKerningOffsets;           // pixels, by position in mKerningPairs
    std::vector<GeneratedLayer> mLayers;        // fill first
};

// Fills font; false with a message in error when the face cannot be used.
bool GenerateFont(const FontGenOptions& options, GeneratedFont& font, std::string& error);

// Writes the sheets and the descriptor into a folder; every file appears only complete.
bool WriteFont(const GeneratedFont& font, const std::string& folder, std::string& error);

// A descriptor token whose value, as the descriptor reader unquotes it, is the text.
// Empty when the text holds both kinds of quote and cannot be written.
std::string QuoteToken(const std::string& text);

// Regions of a grid of ink (rows from the top): with pieces, the pieces of ink (pixels
// touching at sides or corners make one); else the holes, the clear regions that ink closes
// all round (clear pixels touching at corners only stay apart, as they do to the eye).
int InkRegions(const std::vector<bool>& ink, int width, int rows, bool pieces);

// The printable characters of code page 1252: 0x20 to 0x7E and 0x80 to 0xFF without the
// five bytes the code page leaves unassigned.
std::vector<uint8_t> PrintableCharacters();

} // namespace FontGen
