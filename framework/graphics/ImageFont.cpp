/*
 * Draws text from layered glyph sheets described by a reference-counted FontData. The active
 * layers are chosen by point size, scale and tags. Setters only mark that list invalid, and
 * EnsureActiveLayers rebuilds it before the next measure or draw, rescaling a layer's sheet into
 * an owned sheet when its size differs. DrawStringEx fills a process-wide pool of glyph records
 * under the pool's lock and chains them into 256 order buckets. It then draws the buckets from
 * lowest to highest and restores the context's colour, draw mode and colorize flag.
 */
#include "framework/graphics/ImageFont.h"

#include "framework/files/CriticalSection.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/FontHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Truncate.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Zorva {

namespace {

// One glyph waiting to be drawn.
struct GlyphDraw {
    Image* mImage;
    int mX;
    int mY;
    Rect mSrcRect;
    int mDrawMode; // -1: leave the context's mode
    Color mColor;
    GlyphDraw* mNext; // next record of the same order bucket
};

// The records of one draw call, sorted into order buckets. One pool for the whole process,
// so drawing allocates nothing; its lock serialises image-font draws of all threads.
struct GlyphPool {
    CriticalSection mLock;
    GlyphDraw mRecords[ImageFont::kGlyphPoolSize];
    // Head and tail of each bucket's singly linked list, reset at the start of every draw.
    GlyphDraw* mBucketHeads[256];
    GlyphDraw* mBucketTails[256];
};

GlyphPool& TheGlyphPool()
{
    static GlyphPool pool;
    return pool;
}

int Scaled(int64_t value, double factor)
{
    return TruncToInt(double(value) * factor);
}

int ClampToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Multiply, then add; a component never leaves 0 to 255.
int GlyphComponent(int multiply, int given, int add)
{
    // Example: multiply 255, given 200, add 10 gives 200 + 10 = 210; multiply 128, given 255, add
    // -20 gives 128 - 20 = 108. Results past 255 or below 0 are clamped.
    int value = multiply * given / 255 + add;
    return std::clamp(value, 0, 255);
}

bool HasAll(const std::vector<std::string>& tags, const std::vector<std::string>& required)
{
    for (const std::string& tag : required)
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            return false;
    return true;
}

bool HasAny(const std::vector<std::string>& tags, const std::vector<std::string>& excluded)
{
    // True as soon as one of the font's tags is among the layer's excluded tags; an empty tag list
    // excludes nothing.
    for (const std::string& tag : tags)
        if (std::find(excluded.begin(), excluded.end(), tag) != excluded.end())
            return true;
    return false;
}

} // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage), mOwnsImage(other.mOwnsImage)
{
    std::copy(std::begin(other.mScaledCharImageRects), std::end(other.mScaledCharImageRects),
              std::begin(mScaledCharImageRects));
    // Without this copy, two active layers would delete the same sheet. The copy goes through the
    // font host when the layer has one, else through the static MemoryImage copy.
    if (mOwnsImage && mScaledImage != nullptr) {
        auto* sheet = static_cast<MemoryImage*>(mScaledImage);
        FontHost* app = mBaseFontLayer != nullptr ? mBaseFontLayer->mFontData->mApp : nullptr;
        mScaledImage = app != nullptr ? app->CopyImage(sheet) : FontHost::CopyMemoryImage(sheet);
    }
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (mOwnsImage)
        delete mScaledImage;
}

ImageFont::ImageFont(FontHost* app, const std::string& fontDescFileName)
{
    mFontData = new FontData();
    // The font starts as the only holder of its data; copies add to the count, and the destructor
    // deletes the data when the count reaches zero.
    mFontData->mRefCount = 1;
    mFontData->Load(app, fontDescFileName);
    Init();
}

ImageFont::ImageFont(MemoryImage* fontImage, const std::string& fontMetricsFileName)
{
    mFontData = new FontData();
    mFontData->mRefCount = 1;
    mFontData->LoadMetricsFile(fontImage, fontMetricsFileName);
    Init();
}

void ImageFont::Init()
{
    mPointSize = mFontData->mDefaultPointSize;
    // The qualified call binds to this class's BuildActiveLayers without virtual dispatch.
    ImageFont::BuildActiveLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid),
      mActiveLayerList(other.mActiveListValid ? other.mActiveLayerList : std::list<ActiveFontLayer>()),
      mScale(other.mScale)
{
    // An invalid list is not copied, since the copy rebuilds it on first use; the shared data
    // gains one holder.
    mFontData->mRefCount += 1;
}

ImageFont::~ImageFont()
{
    // Clears the layers, freeing their owned sheets, before the shared data their base-layer
    // pointers point into can be deleted.
    mActiveLayerList.clear();
    if (--mFontData->mRefCount == 0)
        delete mFontData;
}

Font* ImageFont::Duplicate()
{
    return new ImageFont(*this);
}

double ImageFont::LayerFactor(const FontLayer* layer) const
{
    // A layer with point size 0 is drawn at any size and follows only the extra scale.
    if (layer->mPointSize == 0)
        return mScale;
    // Example: font size 24, scale 1.0 and a layer designed at 12 give factor 2.0.
    return double(mPointSize) * mScale / double(layer->mPointSize);
}

void ImageFont::BuildActiveLayers()
{
    // Nothing changes when the data did not load. The callers still mark the list valid, so no
    // rebuild is tried until a setter invalidates it.
    if (!mFontData->mInitialized)
        return;
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;

    bool first = true;
    int64_t rescaledPixels = 0;
    bool tooLargeReported = false;
    for (FontLayer& layer : mFontData->mFontLayerList) {
        // A layer is used only when the point size lies in its range (a maximum of -1 means no
        // upper bound) and the tags include all of its required tags and none of its excluded
        // ones.
        if (layer.mMinPointSize > mPointSize)
            continue;
        if (layer.mMaxPointSize != -1 && layer.mMaxPointSize < mPointSize)
            continue;
        if (!HasAll(mTagVector, layer.mRequiredTags) || HasAny(mTagVector, layer.mExcludedTags))
            continue;

        ActiveFontLayer& active = mActiveLayerList.emplace_back();
        active.mBaseFontLayer = &layer;
        double factor = 1.0;
        // Unscaled layers share the layer's own sheet and rectangles; mOwnsImage stays false, so
        // the sheet is not deleted with the active layer.
        if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize)) {
            active.mScaledImage = layer.mImage.GetImage();
            for (int i = 0; i < 256; ++i)
                active.mScaledCharImageRects[i] = layer.mCharData[i].mImageRect;
        } else {
            factor = LayerFactor(&layer);
            // Written as a negated less-or-equal so that a NaN factor is rejected too.
            if (!(std::fabs(factor) <= kMaxLayerFactor)) {
                // The entry was emplaced before the checks, so each rejection pops it again.
                mActiveLayerList.pop_back();
                mFontData->Error("Layer Scale Too Large");
                continue;
            }
            // The glyphs side by side in one row, each stretched to its scaled size.
            int64_t x = 0;
            int64_t inkedWidth = 0; // of the glyphs that are drawn into the sheet
            int sheetHeight = 0;
            for (int i = 0; i < 256; ++i) {
                const Rect& source = layer.mCharData[i].mImageRect;
                int width = Scaled(source.mWidth, factor);
                int height = Scaled(source.mHeight, factor);
                // Example: source widths 10 and 6 at factor 1.5 give 15 and 9, placed at x 0 and
                // 15, so the sheet is 24 wide.
                active.mScaledCharImageRects[i] = Rect(ClampToInt(x), 0, width, height);
                x += width;
                inkedWidth += std::max(width, 0);
                sheetHeight = std::max(sheetHeight, height);
            }
            const double sheetPixels = double(inkedWidth) * double(sheetHeight);
            // The budget covers all layers of one build. Only the first layer over it reports an
            // error; later ones are skipped silently.
            if (sheetPixels > double(kMaxRescaledPixels - rescaledPixels)) {
                mActiveLayerList.pop_back();
                if (!tooLargeReported)
                    mFontData->Error("Rescaled Layers Too Large");
                tooLargeReported = true;
                continue;
            }
            rescaledPixels += int64_t(sheetPixels);
            auto* sheet = new MemoryImage();
            sheet->Create(ClampToInt(x), sheetHeight);
            active.mScaledImage = sheet;
            active.mOwnsImage = true;
            MemoryImage* image = layer.mImage.GetImage();
            if (image != nullptr && sheet->mWidth > 0 && sheet->mHeight > 0) {
                Graphics g(sheet);
                for (int i = 0; i < 256; ++i) {
                    const Rect& source = layer.mCharData[i].mImageRect;
                    const Rect& dest = active.mScaledCharImageRects[i];
                    // Source rectangles that are empty or reach outside the layer image are
                    // skipped, which leaves that glyph blank in the sheet.
                    bool inside = source.mX >= 0 && source.mY >= 0 && source.mWidth > 0 && source.mHeight > 0
                        && int64_t(source.mX) + source.mWidth <= image->mWidth
                        && int64_t(source.mY) + source.mHeight <= image->mHeight;
                    if (inside && dest.mWidth > 0 && dest.mHeight > 0)
                        g.DrawImageStretched(image, dest, source);
                }
            }
            sheet->Palettize();
        }

        int ascent = Scaled(layer.mAscent, factor);
        int height = Scaled(layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight, factor);
        int padding = Scaled(layer.mAscentPadding, factor);
        int lineSpacingOffset = Scaled(layer.mLineSpacingOffset, factor);
        mAscent = std::max(mAscent, ascent);
        mHeight = std::max(mHeight, height);
        // The first used layer seeds padding and line offset. After that, ascent and height keep
        // the largest value, padding the smallest and line offset the largest.
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? lineSpacingOffset : std::max(mLineSpacingOffset, lineSpacingOffset);
        first = false;
    }
}

void ImageFont::EnsureActiveLayers()
{
    if (mActiveListValid)
        return;
    BuildActiveLayers();
    mActiveListValid = true;
}

int ImageFont::CharWidthKern(char ch, char previous)
{
    EnsureActiveLayers();
    // Characters go through the font's 256-entry map before glyph data is indexed; a previous
    // character of 0 means no kerning.
    uint8_t code = mFontData->mCharMap[uint8_t(ch)];
    uint8_t previousCode = previous != 0 ? mFontData->mCharMap[uint8_t(previous)] : 0;
    int64_t widest = 0;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayer* layer = active.mBaseFontLayer;
        double factor = LayerFactor(layer);
        int64_t width = Scaled(layer->mCharData[code].mWidth, factor);
        int64_t kern = 0;
        // The pair offset is taken from the previous glyph's table at the current code, and the
        // layer spacing is added only when there is a previous character.
        if (previousCode != 0)
            kern = Scaled(int64_t(layer->mCharData[previousCode].mKerningOffsets[code]) + layer->mSpacing, factor);
        // The layer with the largest advance decides the width.
        widest = std::max(widest, width + kern);
    }
    return ClampToInt(widest);
}

int ImageFont::CharWidth(char ch)
{
    return CharWidthKern(ch, 0);
}

int ImageFont::StringWidth(const std::string& text)
{
    int64_t width = 0;
    char previous = 0;
    for (char ch : text) {
        width += CharWidthKern(ch, previous);
        previous = ch;
    }
    return ClampToInt(width);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                           const Rect& clipRect)
{
    DrawStringEx(g, x, y, text, color, &clipRect, nullptr, nullptr, false);
}

void ImageFont::DrawStringF(Graphics* g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clipRect)
{
    DrawStringEx(g, x, y, text, color, &clipRect, nullptr, nullptr, true);
}

void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::string& text, const Color& color,
                             const Rect*, std::vector<Rect>* drawnAreas, int* width, bool floatPositions)
{
    GlyphPool& pool = TheGlyphPool();
    // The pool is shared by all fonts and threads, so the lock is held for the whole call, draws
    // included.
    ScopedLock lock(pool.mLock);
    // The buckets are reset on every call because the records from the previous call are stale.
    std::fill(std::begin(pool.mBucketHeads), std::end(pool.mBucketHeads), nullptr);
    std::fill(std::begin(pool.mBucketTails), std::end(pool.mBucketTails), nullptr);
    if (drawnAreas != nullptr)
        drawnAreas->clear();
    if (!mFontData->mInitialized) {
        if (width != nullptr)
            *width = 0;
        return;
    }

    EnsureActiveLayers();
    bool colorizeImages = g->GetColorizeImages();
    // Colorizing is forced on so each glyph's computed colour tints its image; the caller's
    // setting is restored at the end.
    g->SetColorizeImages(true);

    int used = 0;
    bool poolFull = false;
    int64_t pen = x;
    for (size_t i = 0; i < text.size() && !poolFull; ++i) {
        uint8_t code = mFontData->mCharMap[uint8_t(text[i])];
        // Kerning here looks ahead to the next character, while CharWidthKern looks back; the pair
        // lookup is the same.
        uint8_t next = i + 1 < text.size() ? mFontData->mCharMap[uint8_t(text[i + 1])] : 0;
        int64_t advanceEnd = pen;
        for (const ActiveFontLayer& active : mActiveLayerList) {
            const FontLayer* layer = active.mBaseFontLayer;
            const CharData& data = layer->mCharData[code];
            double factor = LayerFactor(layer);
            int64_t glyphX;
            int64_t glyphY;
            int64_t advance;
            int64_t kern = 0;
            // At factor 1.0 the offsets are used as they are. Otherwise ascent and offsets are
            // combined before scaling, so truncation happens once.
            if (factor == 1.0) {
                glyphX = pen + layer->mOffsetX + data.mOffsetX;
                glyphY = int64_t(y) + layer->mOffsetY + data.mOffsetY - layer->mAscent;
                advance = data.mWidth;
                if (next != 0)
                    kern = int64_t(data.mKerningOffsets[next]) + layer->mSpacing;
            } else {
                glyphX = pen + Scaled(int64_t(layer->mOffsetX) + data.mOffsetX, factor);
                glyphY = int64_t(y) - Scaled(int64_t(layer->mAscent) - data.mOffsetY - layer->mOffsetY, factor);
                advance = Scaled(data.mWidth, factor);
                if (next != 0)
                    kern = Scaled(int64_t(data.mKerningOffsets[next]) + layer->mSpacing, factor);
            }

            Color glyphColor(GlyphComponent(layer->mColorMult.mRed, color.mRed, layer->mColorAdd.mRed),
                             GlyphComponent(layer->mColorMult.mGreen, color.mGreen, layer->mColorAdd.mGreen),
                             GlyphComponent(layer->mColorMult.mBlue, color.mBlue, layer->mColorAdd.mBlue),
                             GlyphComponent(layer->mColorMult.mAlpha, color.mAlpha, layer->mColorAdd.mAlpha));
            int64_t order = int64_t(layer->mBaseOrder) + data.mOrder;
            // Example: base order -2 plus glyph order 1 gives -1, which is bucket 127. Orders
            // below -128 or above 127 share the end buckets.
            int bucket = int(std::clamp<int64_t>(order + 128, 0, 255));

            // Once all records are used, no more glyphs are added. The pen still moves by the
            // layers already placed for this character, and the outer loop ends.
            if (used == kGlyphPoolSize) {
                poolFull = true;
                break;
            }
            GlyphDraw& record = pool.mRecords[used++];
            record.mImage = active.mScaledImage;
            record.mX = ClampToInt(glyphX);
            record.mY = ClampToInt(glyphY);
            record.mSrcRect = active.mScaledCharImageRects[code];
            record.mDrawMode = layer->mDrawMode;
            record.mColor = glyphColor;
            record.mNext = nullptr;
            // Appending at the tail keeps records of one bucket in text and layer order, so later
            // glyphs of a bucket draw over earlier ones.
            if (pool.mBucketTails[bucket] != nullptr)
                pool.mBucketTails[bucket]->mNext = &record;
            else
                pool.mBucketHeads[bucket] = &record;
            pool.mBucketTails[bucket] = &record;

            if (drawnAreas != nullptr)
                drawnAreas->push_back(
                    Rect(record.mX, record.mY, record.mSrcRect.mWidth, record.mSrcRect.mHeight));
            // The pen moves by the largest advance plus kerning of any layer, and never moves back
            // behind its current spot.
            advanceEnd = std::max(advanceEnd, pen + advance + kern);
        }
        pen = advanceEnd;
    }
    // The width is the pen's travel from x, measured before anything is drawn.
    if (width != nullptr)
        *width = ClampToInt(pen - x);

    Color savedColor = g->mColor;
    for (GlyphDraw* head : pool.mBucketHeads) {
        for (GlyphDraw* record = head; record != nullptr; record = record->mNext) {
            // The draw mode is read before each record and put back after it, so a layer mode of
            // -1 keeps whatever mode the caller set.
            int drawMode = g->GetDrawMode();
            if (record->mDrawMode != -1)
                g->SetDrawMode(record->mDrawMode);
            g->SetColor(record->mColor);
            // A layer without an image still gets a record and a drawn area, but nothing is drawn
            // for it.
            if (record->mImage != nullptr) {
                if (floatPositions)
                    g->DrawImageF(record->mImage, float(record->mX), float(record->mY), record->mSrcRect);
                else
                    g->DrawImage(record->mImage, record->mX, record->mY, record->mSrcRect);
            }
            g->SetDrawMode(drawMode);
        }
    }
    g->mColor = savedColor;
    g->SetColorizeImages(colorizeImages);
}

void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    // Setters only invalidate the list; the layers are rebuilt on the next measure or draw.
    mActiveListValid = false;
}

int ImageFont::GetPointSize()
{
    return mPointSize;
}

void ImageFont::SetScale(double scale)
{
    mActiveListValid = false;
    mScale = scale;
}

int ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

bool ImageFont::AddTag(const std::string& tag)
{
    if (HasTag(tag))
        return false;
    mTagVector.push_back(StringToUpper(tag));
    mActiveListValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    // Removal upper-cases the tag first, so any letter case removes the stored tag.
    auto it = std::find(mTagVector.begin(), mTagVector.end(), StringToUpper(tag));
    if (it == mTagVector.end())
        return false;
    mTagVector.erase(it);
    mActiveListValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return std::find(mTagVector.begin(), mTagVector.end(), tag) != mTagVector.end();
}

std::string ImageFont::GetDefine(const std::string& name)
{
    DataElement* element = mFontData->FindDataElement(name);
    return element != nullptr ? DescParser::DataElementToString(element) : std::string();
}

} // namespace Zorva
