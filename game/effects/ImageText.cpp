/*
 * Lays a text out once at construction into one glyph record per byte, mapping each byte through
 * the font's character map and taking its rectangle from the first layer. Layout also sums the
 * widths and keeps the layer's image, which DrawGlyph then draws one record at a time with a
 * caller's transform. A font that is not an ImageFont, or has no data or no layer, leaves no
 * glyphs and a null glyph image.
 */
#include "game/effects/ImageText.h"

#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"

using namespace Zorva;

ImageText::ImageText(const std::string& text, Font* font, int x, int y)
    : mFont(dynamic_cast<ImageFont*>(font)), mText(text), mX(x), mY(y)
{
    Layout();
}

void ImageText::Layout()
{
    mTotalWidth = 0;
    // The height is set even when layout stops early for missing font data.
    mHeight = mFont != nullptr ? mFont->GetHeight() : 0;
    if (mFont == nullptr || mFont->mFontData == nullptr || mFont->mFontData->mFontLayerList.empty())
        return;
    const FontData& data = *mFont->mFontData;
    const FontLayer& layer = data.mFontLayerList.front();
    mGlyphImage = layer.mImage.GetImage();
    mGlyphs.reserve(mText.size());
    for (char ch : mText) {
        // Cast to an unsigned byte so characters above 127 index the map at 128 to 255, never
        // below 0.
        const uint8_t mapped = data.mCharMap[uint8_t(ch)];
        ImageTextGlyph glyph;
        glyph.mRect = layer.mCharData[mapped].mImageRect;
        glyph.mChar = mapped;
        mGlyphs.push_back(glyph);
        // Measured for the mapped character, not the original one.
        mTotalWidth += mFont->CharWidth(char(mapped));
    }
}

void ImageText::DrawGlyph(Graphics* g, int index, const Transform2D& transform) const
{
    // The null image check covers fonts that gave no layer.
    if (index < 0 || index >= GlyphCount() || mGlyphImage == nullptr)
        return;
    g->DrawImageTransformedF(mGlyphImage, transform, mGlyphs[size_t(index)].mRect, 0, 0);
}

int ImageText::CharWidth(char ch) const
{
    return mFont != nullptr ? mFont->CharWidth(ch) : 0;
}
