#include "tools/fontgen/FontGenerator.h"

#include "framework/graphics/ImageLib.h"
#include "platform/system/CodePage1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace FontGen {

namespace {

// Coverage of one glyph: rows from the top, its left edge and top row relative to the
// pen and the baseline (up is positive).
struct Bitmap {
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mRows = 0;
    std::vector<uint8_t> mCoverage;

    uint8_t At(int x, int y) const { return mCoverage[size_t(y) * size_t(mWidth) + size_t(x)]; }
    // Coverage at a point relative to the pen and the baseline (y up); 0 outside.
    uint8_t AtPen(int x, int y) const
    {
        const int column = x - mLeft;
        const int row = mTop - y;
        return column >= 0 && column < mWidth && row >= 0 && row < mRows ? At(column, row) : 0;
    }
    // Baked glyphs: 0xAARRGGBB pixels in place of the white coverage, same size.
    std::vector<uint32_t> mColours;
};

int CeilPixels(FT_Pos value)
{
    return int((value + 63) >> 6);
}

int RoundPixels(FT_Pos value)
{
    return int((value + 32) >> 6);
}

class Library {
public:
    Library() { mOk = FT_Init_FreeType(&mLibrary) == 0; }
    ~Library()
    {
        if (mOk)
            FT_Done_FreeType(mLibrary);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library Get() const { return mLibrary; }
    bool Ok() const { return mOk; }

private:
    FT_Library mLibrary = nullptr;
    bool mOk = false;
};

class Face {
public:
    ~Face()
    {
        if (mFace != nullptr)
            FT_Done_Face(mFace);
    }
    FT_Face mFace = nullptr;
};

// The hinted glyph of a face, widened by a stroke when strokeRadius (pixels) is above 0.
bool RenderGlyph(FT_Library library, FT_Face face, FT_UInt index, int strokeRadius, const FontGenOptions& options,
                 Bitmap& out)
{
    const FT_Int32 target = options.mHinting == Hinting::Light ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | target) != 0)
        return false;
    if ((options.mEmboldenX != 0 || options.mEmboldenY != 0) && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(&face->glyph->outline, options.mEmboldenX, options.mEmboldenY);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return false;
    if (strokeRadius > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library, &stroker) == 0) {
            FT_Stroker_Set(stroker, FT_Fixed(strokeRadius) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                           0);
            FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
            FT_Stroker_Done(stroker);
        }
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    out = Bitmap();
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
        out.mLeft = bitmapGlyph->left;
        out.mTop = bitmapGlyph->top;
        out.mWidth = int(bitmap.width);
        out.mRows = int(bitmap.rows);
        out.mCoverage.resize(size_t(out.mWidth) * size_t(out.mRows));
        for (int row = 0; row < out.mRows; ++row) {
            const uint8_t* source = bitmap.buffer + int64_t(row) * bitmap.pitch;
            std::copy(source, source + out.mWidth, out.mCoverage.begin() + int64_t(row) * out.mWidth);
        }
    }
    FT_Done_Glyph(glyph);
    return true;
}

// A box blur of the given radius; the bitmap grows by the radius on every side.
Bitmap Blur(const Bitmap& source, int radius)
{
    if (radius <= 0 || source.mWidth == 0 || source.mRows == 0)
        return source;
    Bitmap out;
    out.mLeft = source.mLeft - radius;
    out.mTop = source.mTop + radius;
    out.mWidth = source.mWidth + 2 * radius;
    out.mRows = source.mRows + 2 * radius;
    out.mCoverage.assign(size_t(out.mWidth) * size_t(out.mRows), 0);
    const int span = 2 * radius + 1;
    // Horizontal pass into a widened copy, then a vertical pass.
    std::vector<int> horizontal(out.mCoverage.size(), 0);
    for (int y = 0; y < source.mRows; ++y)
        for (int x = 0; x < out.mWidth; ++x) {
            int sum = 0;
            for (int k = x - 2 * radius; k <= x; ++k)
                if (k >= 0 && k < source.mWidth)
                    sum += source.At(k, y);
            horizontal[size_t(y + radius) * out.mWidth + x] = sum;
        }
    for (int y = 0; y < out.mRows; ++y)
        for (int x = 0; x < out.mWidth; ++x) {
            int sum = 0;
            for (int k = y - radius; k <= y + radius; ++k)
                if (k >= 0 && k < out.mRows)
                    sum += horizontal[size_t(k) * out.mWidth + x];
            out.mCoverage[size_t(y) * out.mWidth + x] = uint8_t(sum / (span * span));
        }
    return out;
}

// Places the bitmaps in rows on a sheet at most sheetWidth wide, one pixel apart, and
// records each glyph's rectangle and offsets.
GeneratedLayer Pack(const std::string& name, const std::string& fileName, const std::vector<uint8_t>& characters,
                    const std::vector<Bitmap>& bitmaps, int ascent, int sheetWidth)
{
    GeneratedLayer layer;
    layer.mName = name;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int usedWidth = 1;
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& bitmap = bitmaps[i];
        GeneratedGlyph glyph;
        glyph.mCharacter = characters[i];
        glyph.mOffsetX = bitmap.mLeft;
        glyph.mOffsetY = ascent - bitmap.mTop;
        if (bitmap.mWidth > 0 && bitmap.mRows > 0) {
            if (x > 0 && x + bitmap.mWidth > sheetWidth) {
                x = 0;
                y += rowHeight + 1;
                rowHeight = 0;
            }
            glyph.mX = x;
            glyph.mY = y;
            glyph.mWidth = bitmap.mWidth;
            glyph.mHeight = bitmap.mRows;
            x += bitmap.mWidth + 1;
            rowHeight = std::max(rowHeight, bitmap.mRows);
            usedWidth = std::max(usedWidth, glyph.mX + glyph.mWidth);
        }
        layer.mGlyphs.push_back(glyph);
    }
    GeneratedSheet& sheet = layer.mSheet;
    sheet.mFileName = fileName;
    sheet.mWidth = usedWidth;
    sheet.mHeight = std::max(1, y + rowHeight);
    sheet.mPixels.assign(size_t(sheet.mWidth) * size_t(sheet.mHeight), 0);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const GeneratedGlyph& glyph = layer.mGlyphs[i];
        for (int row = 0; row < glyph.mHeight; ++row)
            for (int column = 0; column < glyph.mWidth; ++column) {
                const Bitmap& bitmap = bitmaps[i];
                uint32_t pixel = 0;
                if (!bitmap.mColours.empty())
                    pixel = bitmap.mColours[size_t(row) * size_t(bitmap.mWidth) + size_t(column)];
                else if (uint32_t alpha = bitmap.At(column, row); alpha != 0)
                    pixel = (alpha << 24) | 0x00FFFFFF;
                if (pixel != 0)
                    sheet.mPixels[size_t(glyph.mY + row) * sheet.mWidth + size_t(glyph.mX + column)] = pixel;
            }
    }
    return layer;
}

// Paints a colour of the given opacity (0 to 1) over a straight-alpha pixel.
void PaintOver(double (&pixel)[4], const LayerColor& colour, double opacity)
{
    const double alpha = colour.mAlpha * opacity;
    if (alpha <= 0)
        return;
    const double out = alpha + pixel[3] * (1 - alpha);
    const double paint[3] = {colour.mRed, colour.mGreen, colour.mBlue};
    for (int c = 0; c < 3; ++c)
        pixel[c] = (paint[c] * alpha + pixel[c] * pixel[3] * (1 - alpha)) / out;
    pixel[3] = out;
}

// One coloured glyph from the fill, the outline and the shadow's shape (the shadow moved
// by dx, dy, down positive): shadow, then outline, then the fill, whose colour runs from
// white at the ascent to fillBottom at the baseline.
Bitmap Bake(const Bitmap& fill, const Bitmap& outline, const Bitmap& shadow, const FontGenOptions& options,
            int ascent)
{
    const bool hasShadow = options.mShadow && shadow.mWidth > 0;
    int left = fill.mLeft, top = fill.mTop, right = fill.mLeft + fill.mWidth, bottom = fill.mTop - fill.mRows;
    auto include = [&](const Bitmap& b, int dx, int dy) {
        if (b.mWidth == 0 || b.mRows == 0)
            return;
        left = std::min(left, b.mLeft + dx);
        right = std::max(right, b.mLeft + dx + b.mWidth);
        top = std::max(top, b.mTop - dy);
        bottom = std::min(bottom, b.mTop - dy - b.mRows);
    };
    include(outline, 0, 0);
    if (hasShadow)
        include(shadow, options.mShadowX, options.mShadowY);
    Bitmap out;
    out.mLeft = left;
    out.mTop = top;
    out.mWidth = std::max(0, right - left);
    out.mRows = std::max(0, top - bottom);
    out.mCoverage.assign(size_t(out.mWidth) * size_t(out.mRows), 0);
    out.mColours.assign(out.mCoverage.size(), 0);
    for (int row = 0; row < out.mRows; ++row) {
        const int y = top - row;
        const double t = std::clamp(1.0 - double(y) / double(std::max(1, ascent)), 0.0, 1.0);
        const LayerColor fillColour{1 + (options.mFillBottom.mRed - 1) * t, 1 + (options.mFillBottom.mGreen - 1) * t,
                                    1 + (options.mFillBottom.mBlue - 1) * t, 1 + (options.mFillBottom.mAlpha - 1) * t};
        for (int column = 0; column < out.mWidth; ++column) {
            const int x = left + column;
            double pixel[4] = {0, 0, 0, 0};
            if (hasShadow)
                PaintOver(pixel, options.mShadowColor, shadow.AtPen(x - options.mShadowX, y + options.mShadowY) / 255.0);
            if (outline.mWidth > 0)
                PaintOver(pixel, options.mOutlineColor, outline.AtPen(x, y) / 255.0);
            PaintOver(pixel, fillColour, fill.AtPen(x, y) / 255.0);
            const auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
            const size_t at = size_t(row) * size_t(out.mWidth) + size_t(column);
            out.mCoverage[at] = uint8_t(byte(pixel[3]));
            if (pixel[3] > 0)
                out.mColours[at] = byte(pixel[3]) << 24 | byte(pixel[0]) << 16 | byte(pixel[1]) << 8 | byte(pixel[2]);
        }
    }
    return out;
}

std::string FormatFraction(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.4g", value);
    return text;
}

std::string ColorList(const LayerColor& color)
{
    return "(" + FormatFraction(color.mRed) + " " + FormatFraction(color.mGreen) + " " + FormatFraction(color.mBlue)
        + " " + FormatFraction(color.mAlpha) + ")";
}

void AppendLayer(std::string& out, const GeneratedFont& font, const GeneratedLayer& layer, int pointSize)
{
    const std::string& n = layer.mName;
    out += "CreateLayer " + n + ";\n";
    out += "LayerSetImage " + n + " " + QuoteToken(layer.mSheet.mFileName) + ";\n";
    out += "LayerSetPointSize " + n + " " + std::to_string(pointSize) + ";\n";
    out += "LayerSetAscent " + n + " " + std::to_string(font.mAscent) + ";\n";
    out += "LayerSetAscentPadding " + n + " " + std::to_string(font.mAscentPadding) + ";\n";
    out += "LayerSetHeight " + n + " " + std::to_string(font.mHeight) + ";\n";
    out += "LayerSetCharWidths " + n + " Chars Widths;\n";
    if (!font.mKerningPairs.empty())
        out += "LayerSetKerningPairs " + n + " KerningPairs KerningOffsets;\n";
    std::string offsets;
    std::string rectangles;
    for (const GeneratedGlyph& glyph : layer.mGlyphs) {
        offsets += (offsets.empty() ? "(" : " ") + std::string("(") + std::to_string(glyph.mOffsetX) + " "
            + std::to_string(glyph.mOffsetY) + ")";
        rectangles += (rectangles.empty() ? "(" : " ") + std::string("(") + std::to_string(glyph.mX) + " "
            + std::to_string(glyph.mY) + " " + std::to_string(glyph.mWidth) + " " + std::to_string(glyph.mHeight)
            + ")";
    }
    out += "LayerSetCharOffsets " + n + " Chars " + (offsets.empty() ? "()" : offsets + ")") + ";\n";
    out += "LayerSetImageMap " + n + " Chars " + (rectangles.empty() ? "()" : rectangles + ")") + ";\n";
}

} // namespace

std::vector<uint8_t> PrintableCharacters()
{
    std::vector<uint8_t> characters;
    for (int c = 0x20; c <= 0xFF; ++c) {
        if (c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            continue;
        characters.push_back(uint8_t(c));
    }
    return characters;
}

std::string QuoteToken(const std::string& text)
{
    bool hasDouble = text.find('"') != std::string::npos;
    bool hasSingle = text.find('\'') != std::string::npos;
    if (hasDouble && hasSingle)
        return std::string();
    // Inside quotes a backslash escapes the next character, so a backslash is written twice.
    char quote = hasDouble ? '\'' : '"';
    std::string token(1, quote);
    for (char c : text) {
        if (c == '\\')
            token += '\\';
        token += c;
    }
    return token + quote;
}

// The descriptor: shared lists first, then one block per layer.
void WriteDescriptor(const FontGenOptions& options, GeneratedFont& font)
{
    int pointSize = options.mPointSize > 0 ? options.mPointSize : options.mPixelSize;
    std::string& out = font.mDescriptor;
    out += "# Image font made by fontgen from " + options.mFontFile.substr(options.mFontFile.find_last_of('/') + 1)
        + " at " + std::to_string(options.mPixelSize) + " pixels.\n";
    out += "SetDefaultPointSize " + std::to_string(pointSize) + ";\n";
    std::string characters;
    std::string widths;
    for (size_t i = 0; i < font.mCharacters.size(); ++i) {
        characters += (i == 0 ? "" : " ") + QuoteToken(std::string(1, char(font.mCharacters[i])));
        widths += (i == 0 ? "" : " ") + std::to_string(font.mAdvances[i]);
    }
    out += "Define Chars (" + characters + ");\n";
    out += "Define Widths (" + widths + ");\n";
    if (!font.mKerningPairs.empty()) {
        std::string pairs;
        std::string offsets;
        for (size_t i = 0; i < font.mKerningPairs.size(); ++i) {
            pairs += (i == 0 ? "" : " ") + QuoteToken(font.mKerningPairs[i]);
            offsets += (i == 0 ? "" : " ") + std::to_string(font.mKerningOffsets[i]);
        }
        out += "Define KerningPairs (" + pairs + ");\n";
        out += "Define KerningOffsets (" + offsets + ");\n";
    }
    for (const GeneratedLayer& layer : font.mLayers) {
        out += "\n";
        AppendLayer(out, font, layer, pointSize);
    }
    if (options.mOutlineWidth > 0 && !options.mBaked) {
        out += "LayerSetColorMult Outline " + ColorList(options.mOutlineColor) + ";\n";
        out += "LayerSetBaseOrder Outline " + std::to_string(options.mOutlineOrder) + ";\n";
    }
    if (options.mShadow && !options.mBaked) {
        out += "LayerSetColorMult Shadow " + ColorList(options.mShadowColor) + ";\n";
        out += "LayerSetBaseOrder Shadow " + std::to_string(options.mShadowOrder) + ";\n";
        out += "LayerSetOffset Shadow (" + std::to_string(options.mShadowX) + " " + std::to_string(options.mShadowY)
            + ");\n";
    }
}

bool GenerateFont(const FontGenOptions& options, GeneratedFont& font, std::string& error)
{
    font = GeneratedFont();
    if (options.mPixelSize < 1 || options.mPixelSize > 1024) {
        error = "the pixel size must lie between 1 and 1024";
        return false;
    }
    if (options.mName.empty()) {
        error = "the font needs a name";
        return false;
    }
    Library library;
    if (!library.Ok()) {
        error = "FreeType cannot start";
        return false;
    }
    Face face;
    if (FT_New_Face(library.Get(), options.mFontFile.c_str(), options.mFaceIndex, &face.mFace) != 0) {
        error = "cannot open the face in '" + options.mFontFile + "'";
        return false;
    }
    if (FT_Set_Pixel_Sizes(face.mFace, 0, FT_UInt(options.mPixelSize)) != 0
        || FT_Select_Charmap(face.mFace, FT_ENCODING_UNICODE) != 0) {
        error = "the face in '" + options.mFontFile + "' has no scalable Unicode glyphs";
        return false;
    }

    const FT_Size_Metrics& metrics = face.mFace->size->metrics;
    font.mAscent = CeilPixels(metrics.ascender);
    font.mHeight = font.mAscent + CeilPixels(-metrics.descender);

    // The characters the face has, with their glyphs.
    std::vector<uint8_t> wanted = options.mCharacters.empty() ? PrintableCharacters() : options.mCharacters;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::vector<FT_UInt> indices;
    std::vector<Bitmap> fills;
    std::vector<Bitmap> outlines;
    int tallest = 0;
    for (uint8_t c : wanted) {
        if (c < 0x20 || c == 0x7F)
            continue;
        FT_UInt index = FT_Get_Char_Index(face.mFace, Platform::CodePage1252ToCodePoint(c));
        if (index == 0 && c != ' ')
            continue;
        Bitmap fill;
        if (!RenderGlyph(library.Get(), face.mFace, index, 0, options, fill))
            continue;
        int advance = RoundPixels(face.mFace->glyph->advance.x + options.mEmboldenX) + options.mSpacing;
        Bitmap outline;
        if (options.mOutlineWidth > 0
            && !RenderGlyph(library.Get(), face.mFace, index, options.mOutlineWidth, options, outline))
            continue;
        font.mCharacters.push_back(c);
        font.mAdvances.push_back(advance);
        indices.push_back(index);
        if (fill.mRows > 0)
            tallest = std::max(tallest, fill.mTop);
        fills.push_back(std::move(fill));
        outlines.push_back(std::move(outline));
    }
    if (font.mCharacters.empty()) {
        error = "the face has none of the characters";
        return false;
    }
    font.mAscentPadding = std::max(0, font.mAscent - tallest);

    if (options.mKerning && FT_HAS_KERNING(face.mFace)) {
        for (size_t i = 0; i < indices.size(); ++i)
            for (size_t j = 0; j < indices.size(); ++j) {
                FT_Vector delta;
                if (FT_Get_Kerning(face.mFace, indices[i], indices[j], FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                // Offsets are stored as signed bytes.
                int offset = std::clamp(RoundPixels(delta.x), -128, 127);
                std::string pair{char(font.mCharacters[i]), char(font.mCharacters[j])};
                if (offset == 0 || QuoteToken(pair).empty())
                    continue;
                font.mKerningPairs.push_back(pair);
                font.mKerningOffsets.push_back(offset);
            }
    }

    int sheetWidth = std::max(options.mSheetWidth, 16);
    // The shadow's shape: the outline where there is one, else the glyph itself.
    std::vector<Bitmap> shadows;
    if (options.mShadow)
        for (size_t i = 0; i < fills.size(); ++i)
            shadows.push_back(Blur(options.mOutlineWidth > 0 ? outlines[i] : fills[i], options.mShadowBlur));
    if (options.mBaked) {
        std::vector<Bitmap> baked;
        for (size_t i = 0; i < fills.size(); ++i)
            baked.push_back(Bake(fills[i], outlines[i], options.mShadow ? shadows[i] : Bitmap(), options, font.mAscent));
        font.mLayers.push_back(Pack("Fill", options.mName + "_fill.png", font.mCharacters, baked, font.mAscent, sheetWidth));
    } else {
        font.mLayers.push_back(Pack("Fill", options.mName + "_fill.png", font.mCharacters, fills, font.mAscent, sheetWidth));
        if (options.mOutlineWidth > 0)
            font.mLayers.push_back(
                Pack("Outline", options.mName + "_outline.png", font.mCharacters, outlines, font.mAscent, sheetWidth));
        if (options.mShadow)
            font.mLayers.push_back(
                Pack("Shadow", options.mName + "_shadow.png", font.mCharacters, shadows, font.mAscent, sheetWidth));
    }

    font.mDescriptorFileName = options.mName + ".txt";
    WriteDescriptor(options, font);
    return true;
}

bool WriteFont(const GeneratedFont& font, const std::string& folder, std::string& error)
{
    std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (const GeneratedLayer& layer : font.mLayers) {
        const GeneratedSheet& sheet = layer.mSheet;
        if (!Zorva::ImageLib::WritePNG(prefix + sheet.mFileName, sheet.mPixels.data(), sheet.mWidth, sheet.mHeight)) {
            error = "cannot write '" + prefix + sheet.mFileName + "'";
            return false;
        }
    }
    std::string path = prefix + font.mDescriptorFileName;
    std::string partial = path + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    bool written = file != nullptr
        && std::fwrite(font.mDescriptor.data(), 1, font.mDescriptor.size(), file) == font.mDescriptor.size();
    if (file != nullptr)
        written = std::fclose(file) == 0 && written;
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace FontGen
