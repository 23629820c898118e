/*
 * Opens a system font by matching a family, weight and slant through fontconfig and loading the
 * chosen file with FreeType, then draws single-byte code page 1252 text from a per-font cache of
 * rendered glyphs. Create resolves the face under the shared library lock, sets the pixel size and
 * the Unicode charmap, and derives the ascent, descent and underline geometry; it returns null if
 * any of these steps fails. GlyphOf fills the 256-entry cache one byte at a time on first use.
 * MeasureText and RenderText call it only while holding the font's own mutex, so the cache and the
 * face's glyph slot are used by one thread at a time.
 */
#include "platform/fonts/SystemFont.h"

#include "platform/system/CodePage1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <strings.h>
#include <vector>

namespace Platform {

namespace {

// The FreeType library and fontconfig are shared by every font; opening and closing
// faces and matching names take this lock. Rendering with one face needs only the font's.
std::mutex gLibraryMutex;
// Atomic, so any thread may read or set the resolution without a lock.
std::atomic<int> gDotsPerInch{96};

// Pixel sizes are kept to what a screen font can sensibly be.
constexpr int kMaxPixelHeight = 2048;

FT_Library Library()
{
    // Created on the first call, in a thread-safe static initialiser. When FreeType cannot start,
    // null is kept for good, so every later Create fails.
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0)
            created = nullptr;
        return created;
    }();
    return library;
}

// 26.6 fixed point rounded up to whole pixels.
int CeilPixels(FT_Pos value)
{
    // A 26.6 value has 6 fraction bits, so 64 units make one pixel; adding 63 rounds up, e.g. 65
    // units give (65 + 63) >> 6 = 2.
    return int((value + 63) >> 6);
}

int RoundPixels(FT_Pos value)
{
    // Adding half a pixel rounds to the nearest pixel: 96 units (1.5 pixels) give (96 + 32) >> 6 =
    // 2.
    return int((value + 32) >> 6);
}

// The file and face index fontconfig chooses for a family, weight and slant.
bool MatchFace(const std::string& family, bool bold, bool italic, std::string& file, int& index)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only outline fonts are asked for, because the face is later set to any pixel size up to
    // kMaxPixelHeight.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both the configuration and the default
    // substitution steps.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found) {
        // The path string belongs to match, so it is copied before match is destroyed below; a
        // missing face index falls back to 0.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

int ScreenDotsPerInch()
{
    return gDotsPerInch.load();
}

void SetScreenDotsPerInch(int dotsPerInch)
{
    // Zero or negative values fall back to 96, so the stored resolution is always positive.
    gDotsPerInch.store(dotsPerInch > 0 ? dotsPerInch : 96);
}

std::string SubstituteFontFace(const std::string& faceName)
{
    static const struct {
        const char* windowsFace;
        const char* family;
    } kSubstitutes[] = {
        {"Arial Unicode MS", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"Courier New", "DejaVu Sans Mono"},
    };
    // Whole names are compared with letter case ignored, so "arial" matches but "Arial Black" does
    // not.
    for (const auto& substitute : kSubstitutes)
        if (strcasecmp(faceName.c_str(), substitute.windowsFace) == 0)
            return substitute.family;
    return faceName;
}

// Wraps the FT_Face so that closing it takes gLibraryMutex, as opening it in Create does.
struct SystemFont::Face {
    FT_Face mFace = nullptr;

    ~Face()
    {
        if (mFace != nullptr) {
            std::lock_guard<std::mutex> lock(gLibraryMutex);
            FT_Done_Face(mFace);
        }
    }
};

// One cache entry. Control bytes and glyphs that fail to load or render stay marked loaded with no
// bitmap, so they are never retried and draw nothing.
struct SystemFont::Glyph {
    bool mLoaded = false;
    int mAdvance = 0; // whole pixels
    int mLeft = 0;    // bitmap's left edge from the pen
    int mTop = 0;     // bitmap's top row above the baseline
    int mWidth = 0;
    int mRows = 0;
    std::vector<uint8_t> mCoverage; // mWidth x mRows
};

SystemFont::SystemFont() : mFace(std::make_unique<Face>()), mGlyphs(std::make_unique<Glyph[]>(256)) {}

SystemFont::~SystemFont() = default;

std::unique_ptr<SystemFont> SystemFont::Create(const std::string& faceName, int pixelHeight, bool bold,
                                               bool italic, bool underline)
{
    std::unique_ptr<SystemFont> font(new SystemFont());
    font->mFaceName = faceName;
    // Requested sizes are clamped to 1 to 2048, e.g. 0 becomes 1 and 5000 becomes 2048.
    font->mPixelHeight = std::clamp(pixelHeight, 1, kMaxPixelHeight);
    font->mBold = bold;
    font->mItalic = italic;
    font->mUnderline = underline;

    FT_Face face = nullptr;
    {
        // Library() and MatchFace both run inside the lock, because fontconfig and the FreeType
        // library are shared by all fonts.
        std::lock_guard<std::mutex> lock(gLibraryMutex);
        int index = 0;
        if (Library() == nullptr || !MatchFace(SubstituteFontFace(faceName), bold, italic, font->mFilePath, index))
            return nullptr;
        if (FT_New_Face(Library(), font->mFilePath.c_str(), index, &face) != 0)
            return nullptr;
    }
    // The face is handed to Face before the later checks, so each early null return still closes
    // it through ~Face.
    font->mFace->mFace = face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(font->mPixelHeight)) != 0)
        return nullptr;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return nullptr;
    // Synthetic bold or slant is used only when it was asked for and the matched face's style
    // flags show the face lacks that style.
    font->mEmbolden = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    font->mOblique = italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;

    const FT_Size_Metrics& metrics = face->size->metrics;
    font->mAscent = CeilPixels(metrics.ascender);
    // FreeType gives the descender as a negative value, so it is negated to get a downward pixel
    // count.
    font->mDescent = CeilPixels(-metrics.descender);
    if (underline) {
        // Font units times y_scale give 26.6 pixels; the position is negative below the baseline,
        // so -position is the distance down from it.
        FT_Pos position = FT_MulFix(face->underline_position, metrics.y_scale);
        FT_Pos thickness = FT_MulFix(face->underline_thickness, metrics.y_scale);
        font->mUnderlineThickness = std::max(1, RoundPixels(thickness));
        // Centres the line on the face's position: 3 pixels down with a thickness of 2 gives a top
        // of 3 - 1 = 2. Both values are kept at least 1.
        font->mUnderlineTop = std::max(1, RoundPixels(-position) - font->mUnderlineThickness / 2);
    }
    return font;
}

SystemFont::Glyph& SystemFont::GlyphOf(uint8_t byte)
{
    Glyph& glyph = mGlyphs[byte];
    if (glyph.mLoaded)
        return glyph;
    glyph.mLoaded = true;
    // This is why control bytes, newlines included, measure and draw as nothing.
    if (byte < 0x20 || byte == 0x7F)
        return glyph;
    FT_Face face = mFace->mFace;
    // The byte is mapped to Unicode first because Create selected the Unicode charmap; a character
    // the face lacks gives index 0, its missing-glyph shape.
    FT_UInt index = FT_Get_Char_Index(face, CodePage1252ToCodePoint(byte));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    // Emboldening and slanting change the outline in the slot, so they must come before the
    // advance is read and before rendering.
    if (mEmbolden)
        FT_GlyphSlot_Embolden(slot);
    if (mOblique)
        FT_GlyphSlot_Oblique(slot);
    glyph.mAdvance = RoundPixels(slot->advance.x);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit grey bitmaps are copied; any other mode leaves the glyph with its advance but no
    // coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr)
        return glyph;
    glyph.mLeft = slot->bitmap_left;
    glyph.mTop = slot->bitmap_top;
    glyph.mWidth = int(bitmap.width);
    glyph.mRows = int(bitmap.rows);
    glyph.mCoverage.resize(size_t(glyph.mWidth) * size_t(glyph.mRows));
    for (int row = 0; row < glyph.mRows; ++row) {
        // The pitch can exceed the width, or be negative for bottom-up bitmaps, so each row is
        // copied from a signed 64-bit offset.
        const uint8_t* source = bitmap.buffer + int64_t(row) * bitmap.pitch;
        std::copy(source, source + glyph.mWidth, glyph.mCoverage.begin() + int64_t(row) * glyph.mWidth);
    }
    return glyph;
}

int SystemFont::MeasureText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    int64_t widest = 0;
    int64_t line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // A "\r\n" pair ends only one line, so "ab\r\ncd" counts two lines, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += GlyphOf(uint8_t(c)).mAdvance;
    }
    // The last line has no terminator, so it is compared here; widths are summed in 64 bits and
    // capped at INT32_MAX.
    return int(std::min<int64_t>(std::max(widest, line), INT32_MAX));
}

void SystemFont::RenderText(const std::string& text, int x, int y, uint8_t* coverage, int width, int height,
                            int stride)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Overlapping glyph edges combine as two layers of coverage would.
    auto put = [&](int64_t px, int64_t py, uint8_t value) {
        if (px < 0 || py < 0 || px >= width || py >= height || value == 0)
            return;
        uint8_t& target = coverage[py * stride + px];
        // A blend of a + b - ab/255: 128 over 128 gives 128 + 128 - 64 = 192, and the result never
        // exceeds 255.
        target = uint8_t(target + value - target * value / 255);
    };
    int64_t pen = x;
    // Everything is drawn on one baseline; newline bytes have no bitmap and no advance.
    for (char c : text) {
        const Glyph& glyph = GlyphOf(uint8_t(c));
        int64_t left = pen + glyph.mLeft;
        // mTop counts upward from the baseline while bitmap rows grow downward, so the first row
        // sits mTop rows above y.
        int64_t top = int64_t(y) - glyph.mTop;
        for (int row = 0; row < glyph.mRows; ++row)
            for (int column = 0; column < glyph.mWidth; ++column)
                put(left + column, top + row, glyph.mCoverage[size_t(row) * glyph.mWidth + column]);
        pen += glyph.mAdvance;
    }
    // The underline runs from x to the final pen position, so its length is the sum of the
    // advances; empty text gets no underline.
    if (mUnderline) {
        for (int row = 0; row < mUnderlineThickness; ++row)
            for (int64_t column = x; column < pen; ++column)
                put(column, int64_t(y) + mUnderlineTop + row, 255);
    }
}

} // namespace Platform
