#include "tools/fontgen/FontGenerator.h"

#include "framework/graphics/ImageLib.h"
#include "platform/system/CodePage1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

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

// Drawing at a scale by whole rows and columns, as the software screen stretches a glyph's
// picture: n lines become ceil(n x scale) lines, line j showing source line (j x step) >> 16
// with step the source lines per scaled line in 16.16 fixed point; a picture x pixels from
// the scale's origin lands floor(x x scale) pixels from it.
class NearestScale {
public:
    explicit NearestScale(double scale) : mScale(float(scale)) {}
    // The source line each scaled line shows.
    std::vector<int> Sources(int n) const
    {
        std::vector<int> sources;
        if (n <= 0)
            return sources;
        const int64_t count = int64_t(std::ceil(float(n) * mScale));
        const int64_t step = int64_t(double(n) * 65536 / double(count));
        for (int64_t j = 0; j < count; ++j)
            sources.push_back(int((j * step) >> 16));
        return sources;
    }
    int Place(int x) const { return int(std::floor(float(x) * mScale)); }
    // The distances two pictures d pixels apart keep scaled, over every place they may
    // stand (the first hundred places hold every pattern of a scale given in hundredths).
    std::vector<int> Distances(int d) const
    {
        std::vector<int> distances;
        for (int x = 0; x < 100; ++x) {
            const int distance = Place(x + d) - Place(x);
            if (std::find(distances.begin(), distances.end(), distance) == distances.end())
                distances.push_back(distance);
        }
        return distances;
    }

private:
    float mScale;
};

std::vector<int> AllLines(int n)
{
    std::vector<int> lines(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        lines[size_t(i)] = i;
    return lines;
}

// Where a picture of coverage holds ink, as drawn through the given source columns and rows.
class InkMask {
public:
    InkMask(const Bitmap& b, const std::vector<int>& columns, const std::vector<int>& rows, int threshold)
        : mWidth(int(columns.size())), mRows(int(rows.size()))
    {
        for (int row : rows)
            for (int column : columns)
                mInk.push_back(b.At(column, row) >= threshold);
    }
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mRows && mInk[Index(x, y)]; }
    // The letter's pieces of ink, or its holes.
    int Regions(bool pieces) const { return InkRegions(mInk, mWidth, mRows, pieces); }
    // The strokes a row (or a column) crosses.
    int Runs(int line, bool column) const
    {
        int runs = 0;
        bool previous = false;
        for (int i = 0; i < (column ? mRows : mWidth); ++i) {
            const bool ink = column ? At(line, i) : At(i, line);
            runs += ink && !previous;
            previous = ink;
        }
        return runs;
    }

private:
    size_t Index(int x, int y) const { return size_t(y) * size_t(mWidth) + size_t(x); }
    int mWidth = 0;
    int mRows = 0;
    std::vector<bool> mInk;
};

constexpr int kInk = 128;  // coverage from which a pixel counts as ink
constexpr int kClear = 64; // and below which as clear of it

// The shape of a letter: its pieces of ink, those with clear pixels between them, its holes.
struct Shape {
    int mPieces = 0;
    int mClearPieces = 0;
    int mHoles = 0;
};

Shape ShapeOf(const Bitmap& b, const std::vector<int>& columns, const std::vector<int>& rows)
{
    const InkMask ink(b, columns, rows, kInk);
    return Shape{ink.Regions(true), InkMask(b, columns, rows, kClear).Regions(true), ink.Regions(false)};
}

// Rows and columns added round a picture.
struct Padding {
    int mTop = 0;
    int mBottom = 0;
    int mLeft = 0;
    int mRight = 0;
};

Bitmap Padded(const Bitmap& b, const Padding& pad)
{
    if (b.mWidth == 0 || b.mRows == 0)
        return b;
    Bitmap out;
    out.mLeft = b.mLeft - pad.mLeft;
    out.mTop = b.mTop + pad.mTop;
    out.mWidth = b.mWidth + pad.mLeft + pad.mRight;
    out.mRows = b.mRows + pad.mTop + pad.mBottom;
    const size_t size = size_t(out.mWidth) * size_t(out.mRows);
    out.mCoverage.assign(size, 0);
    if (!b.mColours.empty())
        out.mColours.assign(size, 0);
    for (int y = 0; y < b.mRows; ++y)
        for (int x = 0; x < b.mWidth; ++x) {
            const size_t from = size_t(y) * size_t(b.mWidth) + size_t(x);
            const size_t to = size_t(y + pad.mTop) * size_t(out.mWidth) + size_t(x + pad.mLeft);
            out.mCoverage[to] = b.mCoverage[from];
            if (!b.mColours.empty())
                out.mColours[to] = b.mColours[from];
        }
    return out;
}

// What drawing a picture at the scale does to it: changes to its shape, strokes and gaps one
// pixel thin that fall on a left-out line (and lines crossing a count of strokes no
// neighbour crosses), and the coverage the left-out rows take, each left-out row counting
// how far it differs from the nearer of its neighbours. Compared in that order.
struct Harm {
    int mShape = 0;
    int mThin = 0;
    int64_t mLost = 0;
    bool operator<(const Harm& other) const
    {
        return std::tie(mShape, mThin, mLost) < std::tie(other.mShape, other.mThin, other.mLost);
    }
    bool None() const { return mShape == 0 && mThin == 0; }
};

Harm HarmOf(const Bitmap& b, const Shape& shape, const NearestScale& scale)
{
    Harm harm;
    const std::vector<int> columns = scale.Sources(b.mWidth), rows = scale.Sources(b.mRows);
    const Shape drawn = ShapeOf(b, columns, rows);
    harm.mShape = (drawn.mPieces != shape.mPieces) + (drawn.mClearPieces != shape.mClearPieces)
        + (drawn.mHoles != shape.mHoles);
    const InkMask ink(b, AllLines(b.mWidth), AllLines(b.mRows), kInk);
    for (bool column : {false, true}) {
        const int lines = column ? b.mWidth : b.mRows, length = column ? b.mRows : b.mWidth;
        std::vector<bool> kept(size_t(lines), false);
        for (int line : column ? columns : rows)
            kept[size_t(line)] = true;
        auto at = [&](int line, int i) { return column ? ink.At(line, i) : ink.At(i, line); };
        for (int line = 0; line < lines; ++line) {
            if (kept[size_t(line)])
                continue;
            for (int i = 0; i < length; ++i)
                harm.mThin += at(line, i) != at(line - 1, i) && at(line, i) != at(line + 1, i);
            const int runs = ink.Runs(line, column);
            harm.mThin += runs != ink.Runs(line - 1, column) && runs != ink.Runs(line + 1, column);
            if (column)
                continue;
            int64_t above = 0, below = 0;
            for (int x = 0; x < b.mWidth; ++x) {
                const int level = b.At(x, line);
                above += std::abs(level - (line > 0 ? int(b.At(x, line - 1)) : 0));
                below += std::abs(level - (line + 1 < b.mRows ? int(b.At(x, line + 1)) : 0));
            }
            harm.mLost += std::min(above, below);
        }
    }
    return harm;
}

constexpr int kMostPadding = 3; // lines added on a side of a picture to move its left-out lines

// The least harmful padding with the given rows: columns added left and right, the fewest
// among equals.
std::pair<Padding, Harm> BestColumns(const Bitmap& b, const Shape& shape, Padding pad, const NearestScale& scale)
{
    std::pair<Padding, Harm> best{pad, HarmOf(Padded(b, pad), shape, scale)};
    for (int total = 1; total <= 2 * kMostPadding; ++total)
        for (int left = std::max(0, total - kMostPadding); left <= std::min(total, kMostPadding); ++left) {
            pad.mLeft = left;
            pad.mRight = total - left;
            const Harm harm = HarmOf(Padded(b, pad), shape, scale);
            if (std::tie(harm.mShape, harm.mThin) < std::tie(best.second.mShape, best.second.mThin))
                best = {pad, harm};
        }
    return best;
}

// Fits the pictures of every layer to drawing at the scale. Every picture spans the same
// rows, from the top of the tallest to the foot of the lowest and up to three more each
// way, chosen so that the fewest letters are harmed there: scaled, the letters then keep
// and leave out the same rows of the line and stand on one baseline. A letter of the first
// layer (the ink) still harmed there takes rows of its own; each takes the columns that harm
// it least.
void FitToScale(const std::vector<std::vector<Bitmap>*>& layers, const NearestScale& scale)
{
    int top = INT_MIN, bottom = INT_MAX;
    for (const std::vector<Bitmap>* layer : layers)
        for (const Bitmap& b : *layer)
            if (b.mWidth > 0 && b.mRows > 0) {
                top = std::max(top, b.mTop);
                bottom = std::min(bottom, b.mTop - b.mRows);
            }
    if (top == INT_MIN)
        return;
    std::vector<Bitmap>& ink = *layers[0];
    std::vector<Shape> shapes;
    for (const Bitmap& b : ink)
        shapes.push_back(ShapeOf(b, AllLines(b.mWidth), AllLines(b.mRows)));
    auto spanning = [&](const Bitmap& b, int up, int down) {
        Padding pad;
        pad.mTop = top + up - b.mTop;
        pad.mBottom = b.mTop - b.mRows - (bottom - down);
        return pad;
    };
    std::pair<int, int64_t> least{INT_MAX, 0};
    int above = 0, below = 0;
    for (int up = 0; up <= kMostPadding; ++up)
        for (int down = 0; down <= kMostPadding; ++down) {
            std::pair<int, int64_t> cost{0, 0};
            for (size_t i = 0; i < ink.size(); ++i)
                if (ink[i].mWidth > 0 && ink[i].mRows > 0) {
                    const Harm harm = BestColumns(ink[i], shapes[i], spanning(ink[i], up, down), scale).second;
                    cost.first += !harm.None();
                    cost.second += harm.mLost;
                }
            if (cost < least) {
                least = cost;
                above = up;
                below = down;
            }
        }
    for (size_t i = 0; i < ink.size(); ++i) {
        Bitmap& b = ink[i];
        if (b.mWidth == 0 || b.mRows == 0)
            continue;
        std::pair<Padding, Harm> best = BestColumns(b, shapes[i], spanning(b, above, below), scale);
        for (int total = 0; total <= 2 * kMostPadding && !best.second.None(); ++total)
            for (int up = std::max(0, total - kMostPadding); up <= std::min(total, kMostPadding); ++up) {
                Padding rows;
                rows.mTop = up;
                rows.mBottom = total - up;
                const std::pair<Padding, Harm> own = BestColumns(b, shapes[i], rows, scale);
                if (own.second < best.second)
                    best = own;
            }
        b = Padded(b, best.first);
    }
    for (size_t l = 1; l < layers.size(); ++l)
        for (Bitmap& b : *layers[l])
            if (b.mWidth > 0 && b.mRows > 0)
                b = Padded(b, spanning(b, above, below));
}

// A picture's coverage as drawn through the given source columns and rows, and the pieces
// its ink makes.
struct Drawn {
    int mWidth = 0;
    int mRows = 0;
    std::vector<uint8_t> mCoverage;
    int mPieces = 0;
    int At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < mWidth && y < mRows ? mCoverage[size_t(y) * size_t(mWidth) + size_t(x)] : 0;
    }
};

Drawn DrawnThrough(const Bitmap& b, const std::vector<int>& columns, const std::vector<int>& rows)
{
    Drawn drawn;
    drawn.mWidth = int(columns.size());
    drawn.mRows = int(rows.size());
    for (int row : rows)
        for (int column : columns)
            drawn.mCoverage.push_back(b.At(column, row));
    drawn.mPieces = InkMask(b, columns, rows, kInk).Regions(true);
    return drawn;
}

// Whether two drawn letters, b dx pixels right of and dy below a, keep their ink apart: laid
// over each other, their coverages (the faint edges adding up) make as many pieces of ink as
// the two apart.
bool KeptApart(const Drawn& a, const Drawn& b, int dx, int dy)
{
    if (dx > a.mWidth || dx + b.mWidth < 0 || dy > a.mRows || dy + b.mRows < 0)
        return true; // not even their edges meet
    const int left = std::min(0, dx), top = std::min(0, dy);
    Bitmap both;
    both.mWidth = std::max(a.mWidth, dx + b.mWidth) - left;
    both.mRows = std::max(a.mRows, dy + b.mRows) - top;
    both.mCoverage.resize(size_t(both.mWidth) * size_t(both.mRows));
    for (int y = 0; y < both.mRows; ++y)
        for (int x = 0; x < both.mWidth; ++x) {
            const int ca = a.At(x + left, y + top), cb = b.At(x + left - dx, y + top - dy);
            both.mCoverage[size_t(y) * size_t(both.mWidth) + size_t(x)] = uint8_t(ca + cb - ca * cb / 255);
        }
    return InkMask(both, AllLines(both.mWidth), AllLines(both.mRows), kInk).Regions(true)
        == a.mPieces + b.mPieces;
}

// Adds to each pair's kerning (pixels, by the first and the second character's position)
// the least that keeps the two letters' ink apart at full size and scaled, wherever on the
// pixel grid they stand.
void KeepLettersApart(const std::vector<Bitmap>& pictures, const std::vector<int>& advances,
                      const NearestScale& scale, std::vector<int>& kerning)
{
    const size_t n = pictures.size();
    std::vector<Drawn> full(n), small(n);
    for (size_t i = 0; i < n; ++i) {
        const Bitmap& b = pictures[i];
        full[i] = DrawnThrough(b, AllLines(b.mWidth), AllLines(b.mRows));
        small[i] = DrawnThrough(b, scale.Sources(b.mWidth), scale.Sources(b.mRows));
    }
    constexpr int kMostExtra = 8;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            const Bitmap &a = pictures[i], &b = pictures[j];
            if (a.mWidth == 0 || a.mRows == 0 || b.mWidth == 0 || b.mRows == 0)
                continue;
            // Scaled, the rows of two pictures of different tops meet at one of a few offsets.
            const int dy = a.mTop - b.mTop;
            const std::vector<int> smallDy = scale.Distances(dy);
            int& kern = kerning[i * n + j];
            for (int extra = 0; extra <= kMostExtra; ++extra) {
                const int dx = advances[i] + kern + extra + b.mLeft - a.mLeft;
                bool kept = KeptApart(full[i], full[j], dx, dy);
                for (int smallDx : scale.Distances(dx))
                    for (int offset : smallDy)
                        kept = kept && KeptApart(small[i], small[j], smallDx, offset);
                if (kept) {
                    kern += extra;
                    break;
                }
            }
        }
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

int InkRegions(const std::vector<bool>& ink, int width, int rows, bool pieces)
{
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < rows && ink[size_t(y * width + x)]; };
    std::vector<bool> seen(ink.size(), false);
    int regions = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            if (at(x, y) != pieces || seen[size_t(y * width + x)])
                continue;
            bool edge = false;
            std::vector<std::pair<int, int>> todo{{x, y}};
            seen[size_t(y * width + x)] = true;
            while (!todo.empty()) {
                const auto [cx, cy] = todo.back();
                todo.pop_back();
                edge = edge || cx == 0 || cy == 0 || cx == width - 1 || cy == rows - 1;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if ((dx != 0 && dy != 0 && !pieces) || nx < 0 || ny < 0 || nx >= width || ny >= rows
                            || at(nx, ny) != pieces || seen[size_t(ny * width + nx)])
                            continue;
                        seen[size_t(ny * width + nx)] = true;
                        todo.push_back({nx, ny});
                    }
            }
            regions += pieces || !edge;
        }
    return regions;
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
    if (options.mKeepAtScale != 0 && !(options.mKeepAtScale > 0 && options.mKeepAtScale < 1)) {
        error = "the scale to keep the font at must lie between 0 and 1";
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
        if (c == ' ')
            advance += options.mWordSpacing;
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

    // Kerning in pixels, by the positions of the first and the second character.
    const size_t count = font.mCharacters.size();
    std::vector<int> kerning(count * count, 0);
    if (options.mKerning && FT_HAS_KERNING(face.mFace))
        for (size_t i = 0; i < count; ++i)
            for (size_t j = 0; j < count; ++j) {
                FT_Vector delta;
                if (FT_Get_Kerning(face.mFace, indices[i], indices[j], FT_KERNING_DEFAULT, &delta) == 0)
                    kerning[i * count + j] = RoundPixels(delta.x);
            }

    int sheetWidth = std::max(options.mSheetWidth, 16);
    // The shadow's shape: the outline where there is one, else the glyph itself.
    std::vector<Bitmap> shadows;
    if (options.mShadow)
        for (size_t i = 0; i < fills.size(); ++i)
            shadows.push_back(Blur(options.mOutlineWidth > 0 ? outlines[i] : fills[i], options.mShadowBlur));
    std::vector<Bitmap> baked;
    if (options.mBaked)
        for (size_t i = 0; i < fills.size(); ++i)
            baked.push_back(Bake(fills[i], outlines[i], options.mShadow ? shadows[i] : Bitmap(), options, font.mAscent));
    // The layers' pictures, the first one holding the letters' ink.
    std::vector<std::vector<Bitmap>*> layers{options.mBaked ? &baked : &fills};
    if (!options.mBaked && options.mOutlineWidth > 0)
        layers.push_back(&outlines);
    if (!options.mBaked && options.mShadow)
        layers.push_back(&shadows);
    if (options.mKeepAtScale > 0) {
        const NearestScale scale(options.mKeepAtScale);
        FitToScale(layers, scale);
        KeepLettersApart(*layers[0], font.mAdvances, scale, kerning);
    }

    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < count; ++j) {
            // Offsets are stored as signed bytes.
            const int offset = std::clamp(kerning[i * count + j], -128, 127);
            const std::string pair{char(font.mCharacters[i]), char(font.mCharacters[j])};
            if (offset == 0 || QuoteToken(pair).empty())
                continue;
            font.mKerningPairs.push_back(pair);
            font.mKerningOffsets.push_back(offset);
        }

    const char* names[] = {"Fill", "Outline", "Shadow"};
    const char* files[] = {"_fill.png", "_outline.png", "_shadow.png"};
    for (std::vector<Bitmap>* layer : layers) {
        const size_t kind = layer == &fills || layer == &baked ? 0 : layer == &outlines ? 1 : 2;
        font.mLayers.push_back(Pack(names[kind], options.mName + files[kind], font.mCharacters, *layer, font.mAscent,
                                    sheetWidth));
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
