/*
 * Graphics is a drawing context over one target image. It holds a translation, a scale about an
 * origin, a clip rectangle, a colour with an alpha factor, a draw mode and a stack of saved
 * states, and turns each draw call into target coordinates before calling the image's own
 * FillRect, Blit, StretchBlit and related methods. Transformed draws choose between a plain,
 * mirrored, stretched, rotated or full-matrix blit. Most calls first test the target's hidden
 * area, an area that drawing still to come covers, and skip or split work there. HiddenUnder sets
 * such an area from an opaque picture while it lives, and its destructor puts the previous one
 * back.
 */
#include "framework/graphics/Graphics.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Truncate.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Zorva {

namespace {

// A default-constructed image that is never freed, used as the target of a Graphics built on null
// so that every later call has a size to clip against.
Image* EmptyImage()
{
    static Image* image = new Image();
    return image;
}

bool IsExactlyOne(float value)
{
    // Compares bit patterns, so only exactly 1.0f counts as one; any other value, even one very
    // close to 1, takes the scaling or multiplying path.
    return std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(1.0f);
}

// A source rectangle that lies inside the image, with a corner and size that are not negative.
bool SourceInsideImage(const Image* image, const Rect& srcRect)
{
    // The 64-bit sums keep a corner plus a size from overflowing int before the comparison.
    return srcRect.mX >= 0 && srcRect.mY >= 0 && srcRect.mWidth >= 0 && srcRect.mHeight >= 0
        && int64_t(srcRect.mX) + srcRect.mWidth <= image->mWidth
        && int64_t(srcRect.mY) + srcRect.mHeight <= image->mHeight;
}

Rect WholeImage(const Image* image)
{
    return Rect(0, 0, image->mWidth, image->mHeight);
}

// Whether the target has an area that drawing still to come covers.
bool HasHiddenArea(const Image* target)
{
    return target->mHiddenArea.mWidth > 0 && target->mHiddenArea.mHeight > 0;
}

// Draws the part of rect (target pixels) outside the target's hidden area, as up to four
// pieces: each pixel of a plain blit or fill depends on nothing but its own place.
template <typename DrawPart>
void DrawAroundHidden(const Image* target, const Rect& rect, DrawPart drawPart)
{
    if (!HasHiddenArea(target)) {
        drawPart(rect);
        return;
    }
    Rect pieces[4];
    // Only the first count entries of pieces are filled, and only those are drawn.
    const int count = rect.CutAround(target->mHiddenArea, pieces);
    for (int i = 0; i < count; ++i)
        drawPart(pieces[i]);
}

} // namespace

Graphics::Graphics(Image* target)
{
    mTarget = target ? target : EmptyImage();
    // A null target gets no 3D query and counts as not 3D.
    mTargetIs3D = target ? GetImageHost()->IsDisplay3DTarget(target) : false;
    // The clip starts as the whole target, so later SetClipRect and ClipRect calls keep it inside
    // the target.
    mClipRect = Rect(0, 0, mTarget->mWidth, mTarget->mHeight);
}

// Copies only the GraphicsState part; members that Graphics adds itself are default-initialised in
// the copy.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::Duplicate() const
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    // Slices *this to its GraphicsState, so only that part is saved.
    mStateStack.push_back(*this);
}

void Graphics::PopState()
{
    // Popping with nothing saved leaves the state as it is.
    if (mStateStack.empty())
        return;
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

void Graphics::SetColor(const Color& color)
{
    mColor = color;
    // The stored alpha already includes the factor; for example, alpha 200 with factor 0.5 is
    // stored as 100.
    if (!IsExactlyOne(mAlphaFactor))
        mColor.mAlpha = TruncToInt(float(mColor.mAlpha) * mAlphaFactor);
}

void Graphics::SetAlphaFactor(float factor)
{
    // After a factor of 0 the alpha it came from is gone; it stays as it is.
    if (!IsExactlyOne(mAlphaFactor) && mAlphaFactor != 0.0f)
        mColor.mAlpha = TruncToInt(float(mColor.mAlpha) / mAlphaFactor);
    mAlphaFactor = factor;
    if (!IsExactlyOne(factor))
        mColor.mAlpha = TruncToInt(float(mColor.mAlpha) * factor);
}

void Graphics::Translate(int dx, int dy)
{
    // Translation is kept in float, so Translate and TranslateF add into the same offset.
    mTranslateX += float(dx);
    mTranslateY += float(dy);
}

void Graphics::TranslateF(float dx, float dy)
{
    mTranslateX += dx;
    mTranslateY += dy;
}

void Graphics::SetScale(float scaleX, float scaleY, float originX, float originY)
{
    mScaleX = scaleX;
    mScaleY = scaleY;
    // The origin is stored with the translation current at this call, so later Translate calls do
    // not move it.
    mScaleOriginX = originX + mTranslateX;
    mScaleOriginY = originY + mTranslateY;
}

void Graphics::SetClipRect(int x, int y, int width, int height)
{
    // Replaces the clip with a rectangle in translated coordinates, cut to the target's bounds.
    Rect rect(TruncToInt(float(x) + mTranslateX), TruncToInt(float(y) + mTranslateY), width, height);
    mClipRect = rect.Intersection(WholeImage(mTarget));
}

void Graphics::ClipRect(int x, int y, int width, int height)
{
    Rect rect(TruncToInt(float(x) + mTranslateX), TruncToInt(float(y) + mTranslateY), width, height);
    // Can only narrow the current clip, never widen it.
    mClipRect = mClipRect.Intersection(rect);
}

bool Graphics::IsUnscaled() const
{
    return IsExactlyOne(mScaleX) && IsExactlyOne(mScaleY);
}

bool Graphics::Hidden(const Rect& bounds) const
{
    // Tests only the part of bounds that lies inside the clip.
    return HasHiddenArea(mTarget) && mTarget->mHiddenArea.ContainsRect(bounds.Intersection(mClipRect));
}

bool Graphics::HiddenF(float left, float top, float right, float bottom) const
{
    if (!HasHiddenArea(mTarget))
        return false;
    // Two pixels of margin on each side; anything not finite or out of range is drawn.
    constexpr float kMargin = 2.0f, kLimit = 1e8f;
    // The negated comparison also catches NaN, since any comparison with NaN is false; the limit
    // keeps the later conversions to int in range.
    for (float value : {left, top, right, bottom})
        if (!(std::fabs(value) < kLimit))
            return false;
    // Example: left 10.3 and right 20.7 give x0 = floor(8.3) = 8 and x1 = ceil(22.7) = 23, a width
    // of 15.
    const int x0 = int(std::floor(std::min(left, right) - kMargin));
    const int y0 = int(std::floor(std::min(top, bottom) - kMargin));
    const int x1 = int(std::ceil(std::max(left, right) + kMargin));
    const int y1 = int(std::ceil(std::max(top, bottom) + kMargin));
    return Hidden(Rect(x0, y0, x1 - x0, y1 - y0));
}

bool Graphics::HiddenF(const Rect& dest) const
{
    return HiddenF(float(dest.mX), float(dest.mY), float(dest.mX) + float(dest.mWidth),
                   float(dest.mY) + float(dest.mHeight));
}

bool Graphics::ReplacesBelow(const Image* image) const
{
    // Used by HiddenUnder to decide whether a picture may hide what lies under it. It is true only
    // for a MemoryImage without palette blending, drawn unscaled in draw mode 0 on a target whose
    // opaque blits replace, with an image colour of opaque white. A null image gives false.
    const auto* picture = dynamic_cast<const MemoryImage*>(image);
    // A picture on a colour-keyed surface is copied with its key, which skips pixels that
    // its bits, once read back from the surface, show as opaque.
    const auto* onSurface = dynamic_cast<const DDImage*>(image);
    if (onSurface != nullptr && onSurface->mSurface != nullptr && onSurface->mHasTransparency)
        return false;
    const Color& color = ImageColor();
    return picture != nullptr && !picture->mPaletteBlend && IsUnscaled() && mDrawMode == 0
        && mTarget->OpaqueBlitsReplace() && color.mRed == 255 && color.mGreen == 255 && color.mBlue == 255
        && color.mAlpha == 255;
}

const Color& Graphics::ImageColor() const
{
    // Without colourizing the image colour is white, so ReplacesBelow then ignores mColor.
    return mColorizeImages ? mColor : Color::White;
}

Rect Graphics::ScaledRect(int x, int y, int width, int height) const
{
    // Scales the translated corner about the origin and floors both the corner and the size.
    // Example: x 10, translation 5, origin 0 and scale 2 give x = floor(15 × 2) = 30; a width of 7
    // becomes 14.
    return Rect(TruncToInt(std::floor((float(x) + mTranslateX - mScaleOriginX) * mScaleX) + mScaleOriginX),
                TruncToInt(std::floor((float(y) + mTranslateY - mScaleOriginY) * mScaleY) + mScaleOriginY),
                TruncToInt(std::floor(float(width) * mScaleX)), TruncToInt(std::floor(float(height) * mScaleY)));
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    // A fully transparent colour draws nothing.
    if (mColor.mAlpha == 0)
        return;
    Rect rect = IsUnscaled()
        ? Rect(TruncToInt(float(x) + mTranslateX), TruncToInt(float(y) + mTranslateY), width, height)
        : ScaledRect(x, y, width, height);
    DrawAroundHidden(mTarget, rect.Intersection(mClipRect),
                     [&](const Rect& part) { mTarget->FillRect(part, mColor, mDrawMode); });
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    Rect inner;
    Rect outer;
    if (IsUnscaled()) {
        inner = Rect(TruncToInt(float(x) + mTranslateX), TruncToInt(float(y) + mTranslateY), width, height);
        // The outline covers width + 1 by height + 1 pixels: the right and bottom edges lie at x +
        // width and y + height.
        outer = Rect(inner.mX, inner.mY, width + 1, height + 1);
    } else {
        inner = ScaledRect(x, y, width, height).Intersection(mClipRect);
        outer = Rect(inner.mX, inner.mY, TruncToInt(float(inner.mWidth) + mScaleX),
                     TruncToInt(float(inner.mHeight) + mScaleY));
    }
    // When the whole outline fits the clip, one target call draws it; this path does not consult
    // the hidden area.
    if (outer.Intersection(mClipRect) == outer) {
        mTarget->DrawRect(inner, mColor, mDrawMode);
        return;
    }
    // Otherwise the four edges go through FillRect one pixel thick, so each is clipped and split
    // around the hidden area. The top and bottom rows span width + 1, and the sides fill only the
    // height - 1 rows between them.
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    // Lines get the translation but no scale.
    double ax = float(x1) + mTranslateX;
    double ay = float(y1) + mTranslateY;
    double bx = float(x2) + mTranslateX;
    double by = float(y2) + mTranslateY;
    if (ClipLine(ax, ay, bx, by))
        mTarget->DrawLine(ax, ay, bx, by, mColor, mDrawMode);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    // The right and bottom clip edges are exclusive, so clipped end points land at right - 1 and
    // bottom - 1.
    const double left = mClipRect.mX;
    const double right = double(mClipRect.mX) + mClipRect.mWidth;
    const double top = mClipRect.mY;
    const double bottom = double(mClipRect.mY) + mClipRect.mHeight;
    double ax = x1, ay = y1, bx = x2, by = y2;
    // Orders the ends by x to clip left and right, then by y to clip top and bottom, so the ends
    // may come back swapped relative to the inputs.
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (ax < left) {
        if (bx < left)
            return false;
        // bx is greater than ax here, so the division is safe. Example: a clip starting at x 0,
        // with a = (-10, 0) and b = (10, 20), gives a slope of 1 and moves a to (0, 10).
        ay += (by - ay) / (bx - ax) * (left - ax);
        ax = left;
    }
    if (bx >= right) {
        if (ax >= right)
            return false;
        by += (by - ay) / (bx - ax) * (right - 1 - bx);
        bx = right - 1;
    }
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (ay < top) {
        if (by < top)
            return false;
        ax += (bx - ax) / (by - ay) * (top - ay);
        ay = top;
    }
    if (by >= bottom) {
        // Rounding ay up rejects a line whose top lies within a pixel of the bottom edge; for
        // example, bottom 100 with ay 99.5 draws nothing.
        if (std::ceil(ay) >= bottom)
            return false;
        bx += (bx - ax) / (by - ay) * (bottom - 1 - by);
        by = bottom - 1;
    }
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    return true;
}

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (image)
        DrawImage(image, x, y, WholeImage(image));
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& srcRect)
{
    // A source that does not lie fully inside the image draws nothing.
    if (!image || !SourceInsideImage(image, srcRect))
        return;
    const int ix = TruncToInt(float(x) + mTranslateX);
    const int iy = TruncToInt(float(y) + mTranslateY);
    if (IsUnscaled()) {
        Rect dest = Rect(ix, iy, srcRect.mWidth, srcRect.mHeight).Intersection(mClipRect);
        if (dest.mWidth > 0 && dest.mHeight > 0) {
            DrawAroundHidden(mTarget, dest, [&](const Rect& piece) {
                // Moves the source corner by however much clipping moved the destination. Example:
                // ix -5 with a clip starting at 0 draws from srcRect.mX + 5.
                Rect part(srcRect.mX + piece.mX - ix, srcRect.mY + piece.mY - iy, piece.mWidth, piece.mHeight);
                mTarget->Blit(image, piece.mX, piece.mY, part, ImageColor(), mDrawMode);
            });
        }
        return;
    }
    // Scaled positions are floored about the origin, but the sizes are rounded up here, unlike
    // ScaledRect, which floors them.
    Rect dest(TruncToInt(std::floor((float(ix) - mScaleOriginX) * mScaleX) + mScaleOriginX),
              TruncToInt(std::floor((float(iy) - mScaleOriginY) * mScaleY) + mScaleOriginY),
              TruncToInt(std::ceil(float(srcRect.mWidth) * mScaleX)),
              TruncToInt(std::ceil(float(srcRect.mHeight) * mScaleY)));
    if (HiddenF(dest))
        return;
    // Clipping to mClipRect is left to StretchBlit.
    mTarget->StretchBlit(image, dest, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageF(Image* image, float x, float y)
{
    if (image)
        DrawImageF(image, x, y, WholeImage(image));
}

void Graphics::DrawImageF(Image* image, float x, float y, const Rect& srcRect)
{
    if (!image)
        return;
    if (IsUnscaled()) {
        const float left = x + mTranslateX, top = y + mTranslateY;
        if (HiddenF(left, top, left + float(srcRect.mWidth), top + float(srcRect.mHeight)))
            return;
        // The float position is passed on unrounded, and no source bounds check is made on this
        // path.
        mTarget->BlitF(image, left, top, srcRect, mClipRect, ImageColor(), mDrawMode);
        return;
    }
    // Transformed draws place the centre of the source, so the centre point x + width/2, y +
    // height/2 is handed on with an identity transform.
    DrawImageTransformedF(image, Transform2D(), srcRect, x + float(srcRect.mWidth) * 0.5f,
                          y + float(srcRect.mHeight) * 0.5f);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, const Rect& srcRect, bool mirror)
{
    if (!mirror) {
        DrawImage(image, x, y, srcRect);
        return;
    }
    if (!image || !SourceInsideImage(image, srcRect))
        return;
    // Scale is not applied on the mirrored path.
    const int ix = TruncToInt(float(x) + mTranslateX);
    const int iy = TruncToInt(float(y) + mTranslateY);
    Rect dest = Rect(ix, iy, srcRect.mWidth, srcRect.mHeight).Intersection(mClipRect);
    if (dest.mWidth > 0 && dest.mHeight > 0 && !Hidden(dest)) {
        // The source is read from its right end. Example: a source 10 wide at ix 0, clipped to
        // start at 3, leaves dest width 7 and part x = srcX + 10 - 3 - 7 = srcX, so the left clip
        // drops the rightmost source columns.
        Rect part(srcRect.mX + srcRect.mWidth - (dest.mX - ix) - dest.mWidth, srcRect.mY + dest.mY - iy,
                  dest.mWidth, dest.mHeight);
        mTarget->BlitMirror(image, dest.mX, dest.mY, part, ImageColor(), mDrawMode);
    }
}

void Graphics::DrawImageStretched(Image* image, int x, int y, int width, int height)
{
    if (!image || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    Rect dest;
    const int ix = TruncToInt(float(x) + mTranslateX);
    const int iy = TruncToInt(float(y) + mTranslateY);
    if (IsUnscaled()) {
        dest = Rect(ix, iy, width, height);
    } else {
        float imageWidth = float(image->mWidth);
        float imageHeight = float(image->mHeight);
        dest = Rect(TruncToInt(std::floor((float(ix) - mScaleOriginX) * mScaleX) + mScaleOriginX),
                    TruncToInt(std::floor((float(iy) - mScaleOriginY) * mScaleY) + mScaleOriginY),
                    TruncToInt(std::ceil(float(width) / imageWidth * imageWidth * mScaleX)),
                    TruncToInt(std::ceil(float(height) / imageHeight * imageHeight * mScaleY)));
    }
    if (HiddenF(dest))
        return;
    mTarget->StretchBlit(image, dest, WholeImage(image), mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageStretched(Image* image, const Rect& destRect, const Rect& srcRect)
{
    if (!image)
        return;
    // Only the translation is applied here; the scale is not.
    Rect dest(TruncToInt(float(destRect.mX) + mTranslateX), TruncToInt(float(destRect.mY) + mTranslateY),
              destRect.mWidth, destRect.mHeight);
    if (HiddenF(dest))
        return;
    mTarget->StretchBlit(image, dest, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirrorStretched(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror)
{
    if (!mirror) {
        DrawImageStretched(image, destRect, srcRect);
        return;
    }
    if (!image)
        return;
    Rect dest(TruncToInt(float(destRect.mX) + mTranslateX), TruncToInt(float(destRect.mY) + mTranslateY),
              destRect.mWidth, destRect.mHeight);
    if (HiddenF(dest))
        return;
    mTarget->StretchBlitMirror(image, dest, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                                 const Rect* srcRect)
{
    if (!image)
        return;
    const Rect source = srcRect ? *srcRect : WholeImage(image);
    if (HasHiddenArea(mTarget)) {
        // Whatever the angle, the picture stays within the circle around its turning point
        // that reaches its farthest corner.
        const float px = x + mTranslateX + centerX, py = y + mTranslateY + centerY;
        // Example: a 40 by 20 source turned about (10, 10) gives a reach of sqrt(30² + 10²), about
        // 31.6.
        const float reachX = std::max(std::fabs(centerX), std::fabs(float(source.mWidth) - centerX));
        const float reachY = std::max(std::fabs(centerY), std::fabs(float(source.mHeight) - centerY));
        const float reach = std::sqrt(reachX * reachX + reachY * reachY);
        if (HiddenF(px - reach, py - reach, px + reach, py + reach))
            return;
    }
    // Scale is not applied to rotated draws.
    mTarget->BlitRotated(image, x + mTranslateX, y + mTranslateY, source, mClipRect, ImageColor(), mDrawMode, angle,
                         centerX, centerY);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                                const Rect* srcRect)
{
    DrawImageRotatedF(image, float(x), float(y), angle, float(centerX), float(centerY), srcRect);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& srcRect, float x, float y)
{
    if (!image)
        return;
    if (HasHiddenArea(mTarget)) {
        // The corners of the source, centred on the origin, as the matrix places them.
        const float hw = float(srcRect.mWidth) * 0.5f, hh = float(srcRect.mHeight) * 0.5f;
        float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
        bool finite = true;
        for (const float cx : {-hw, hw}) {
            for (const float cy : {-hh, hh}) {
                const float px = matrix.m[0][0] * cx + matrix.m[0][1] * cy + matrix.m[0][2] + x + mTranslateX;
                const float py = matrix.m[1][0] * cx + matrix.m[1][1] * cy + matrix.m[1][2] + y + mTranslateY;
                // A corner that is not finite skips the hidden test, so the image is drawn.
                finite = finite && std::isfinite(px) && std::isfinite(py);
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        }
        if (finite && HiddenF(left, top, right, bottom))
            return;
    }
    mTarget->BlitMatrix(image, x + mTranslateX, y + mTranslateY, matrix, mClipRect, ImageColor(), mDrawMode,
                        srcRect, mLinearBlend);
}

void Graphics::DrawImageTransformed(Image* image, const Transform2D& transform, float x, float y)
{
    if (image)
        DrawTransformed(image, transform, WholeImage(image), x, y, false);
}

void Graphics::DrawImageTransformed(Image* image, const Transform2D& transform, const Rect& srcRect, float x,
                                    float y)
{
    if (image)
        DrawTransformed(image, transform, srcRect, x, y, false);
}

void Graphics::DrawImageTransformedF(Image* image, const Transform2D& transform, float x, float y)
{
    if (image)
        DrawTransformed(image, transform, WholeImage(image), x, y, true);
}

void Graphics::DrawImageTransformedF(Image* image, const Transform2D& transform, const Rect& srcRect, float x,
                                     float y)
{
    if (image)
        DrawTransformed(image, transform, srcRect, x, y, true);
}

void Graphics::DrawScaledMatrix(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y)
{
    Transform2D scaled = transform;
    scaled.Scale(mScaleX, mScaleY);
    float t1x = scaled.mTransX1, t1y = scaled.mTransY1;
    float t2x = scaled.mTransX2, t2y = scaled.mTransY2;
    // The offset is chosen so that x + mTranslate + t1 + t2 plus it equals mScaleOrigin + (x +
    // mTranslate + t1 + t2 - mScaleOrigin) × scale. The t1 and t2 values are read after Scale.
    scaled.Translate(mScaleOriginX + (x + t2x + mTranslateX + t1x - mScaleOriginX) * mScaleX - t1x - t2x
                         - mTranslateX - x,
                     mScaleOriginY + (y + t2y + mTranslateY + t1y - mScaleOriginY) * mScaleY - t1y - t2y
                         - mTranslateY - y);
    DrawImageMatrix(image, scaled.GetMatrix(), srcRect, x, y);
}

void Graphics::DrawTransformed(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y,
                               bool floatPositions)
{
    const float e = float(srcRect.mWidth) * 0.5f;
    const float f = float(srcRect.mHeight) * 0.5f;
    const Transform2D& t = transform;

    const bool targetIs3D = GetImageHost()->IsDisplay3DTarget(mTarget);
    // A full matrix, or float positions on a 3D target, always go through DrawImageMatrix; the
    // cases below are cheaper blits for simpler transforms.
    if (t.mFullMatrix || (floatPositions && targetIs3D)) {
        if (IsUnscaled()) {
            Transform2D copy = t;
            DrawImageMatrix(image, copy.GetMatrix(), srcRect, x, y);
        } else {
            DrawScaledMatrix(image, t, srcRect, x, y);
        }
        return;
    }
    if (t.mHaveRot) {
        // The turning point is the source centre less the first translation. The 0.5 added to the
        // position makes the int path's truncation round it.
        float cx = e - t.mTransX1;
        float cy = f - t.mTransY1;
        float px = x + t.mTransX2 - cx + 0.5f;
        float py = y + t.mTransY2 - cy + 0.5f;
        if (floatPositions)
            DrawImageRotatedF(image, px, py, t.mRot, cx, cy, &srcRect);
        else
            DrawImageRotated(image, TruncToInt(px), TruncToInt(py), t.mRot, TruncToInt(cx), TruncToInt(cy),
                             &srcRect);
        return;
    }
    if (!t.mHaveScale) {
        // Example: x 100, no translation and a source 32 wide give px = 100 - 16 + 0.5 = 84.5,
        // drawn at 84 on the int path.
        float px = x + (t.mTransX2 + t.mTransX1) - e + 0.5f;
        float py = y + (t.mTransY2 + t.mTransY1) - f + 0.5f;
        if (!floatPositions)
            DrawImage(image, TruncToInt(px), TruncToInt(py), srcRect);
        else if (IsUnscaled())
            DrawImageF(image, px, py, srcRect);
        else
            DrawScaledMatrix(image, t, srcRect, x, y);
        return;
    }
    // Only a scale of exactly (-1, 1) takes the mirrored blit.
    if (t.mScaleX == -1.0f && t.mScaleY == 1.0f) {
        DrawImageMirror(image, TruncToInt(t.mTransX2 + t.mTransX1 + x - e + 0.5f),
                        TruncToInt(t.mTransY2 + t.mTransY1 + y - f + 0.5f), srcRect, true);
        return;
    }
    const float scaleX = std::fabs(t.mScaleX);
    // A rectangle centred on x + t2, 2e × |scaleX| wide; t1 is not used here. It is mirrored only
    // when scaleX is exactly -1.
    Rect dest(TruncToInt(x + t.mTransX2 - e * scaleX), TruncToInt(y + t.mTransY2 - f * t.mScaleY),
              TruncToInt(2 * e * scaleX), TruncToInt(2 * f * t.mScaleY));
    DrawImageMirrorStretched(image, dest, srcRect, t.mScaleX == -1.0f);
}

void Graphics::DrawImageCel(Image* image, int x, int y, int column, int row)
{
    // A cel outside the grid, or a negative column or row, draws nothing.
    if (!image || column < 0 || row < 0 || row >= image->GetCelRows() || column >= image->GetCelCols())
        return;
    int width = image->GetCelWidth();
    int height = image->GetCelHeight();
    DrawImage(image, x, y, Rect(column * width, row * height, width, height));
}

void Graphics::DrawImageCel(Image* image, int x, int y, int celIndex)
{
    if (image)
        DrawImageCel(image, x, y, celIndex % image->GetCelCols(), celIndex / image->GetCelCols());
}

void Graphics::DrawImageCelStretched(Image* image, const Rect& destRect, int column, int row)
{
    if (!image || column < 0 || row < 0 || row >= image->GetCelRows() || column >= image->GetCelCols())
        return;
    int width = image->GetCelWidth();
    int height = image->GetCelHeight();
    DrawImageStretched(image, destRect, Rect(column * width, row * height, width, height));
}

void Graphics::DrawImageCelStretched(Image* image, const Rect& destRect, int celIndex)
{
    if (image)
        DrawImageCelStretched(image, destRect, celIndex % image->GetCelCols(), celIndex / image->GetCelCols());
}

void Graphics::DrawTexturedTriangle(Image* image, const TriVertex& first, const TriVertex& second,
                                    const TriVertex& third)
{
    TriVertex triangle[3] = {first, second, third};
    DrawTexturedTriangles(image, triangle, 1);
}

void Graphics::DrawTexturedTriangles(Image* image, TriVertex* triangles, int count)
{
    if (!IsUnscaled()) {
        // The caller's vertices are rewritten in place: each one is scaled about the origin in
        // translated space, and the translation itself is passed to the target separately.
        for (int i = 0; i < 3 * count; ++i) {
            TriVertex& v = triangles[i];
            v.x = (mScaleOriginX - mTranslateX) + (mTranslateX + v.x - mScaleOriginX) * mScaleX;
            v.y = (mScaleOriginY - mTranslateY) + (mTranslateY + v.y - mScaleOriginY) * mScaleY;
        }
    }
    if (HasHiddenArea(mTarget) && count > 0) {
        float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
        bool finite = true;
        for (int i = 0; i < 3 * count; ++i) {
            finite = finite && std::isfinite(triangles[i].x) && std::isfinite(triangles[i].y);
            left = std::min(left, triangles[i].x);
            right = std::max(right, triangles[i].x);
            top = std::min(top, triangles[i].y);
            bottom = std::max(bottom, triangles[i].y);
        }
        // Bounds that are not finite skip the hidden test, so the triangles are drawn.
        if (finite && HiddenF(left + mTranslateX, top + mTranslateY, right + mTranslateX, bottom + mTranslateY))
            return;
    }
    mTarget->BlitTrianglesTex(image, triangles, count, mClipRect, ImageColor(), mDrawMode, mTranslateX, mTranslateY,
                              mLinearBlend);
}

void Graphics::DrawImageBox(const Rect& destRect, Image* image)
{
    if (image)
        DrawImageBox(WholeImage(image), destRect, image);
}

void Graphics::DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image)
{
    if (!image || srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    const Rect& s = srcRect;
    const Rect& d = destRect;
    // Cuts the source into a three-by-three grid whose corners are a third of it, with the middle
    // taking what is left. Example: a source 10 wide gives cw 3 and mw 4, and a destination 30
    // wide needs (30 - 6 + 3) / 4 = 6 middle columns.
    const int cw = s.mWidth / 3;
    const int ch = s.mHeight / 3;
    const int mw = s.mWidth - 2 * cw;
    const int mh = s.mHeight - 2 * ch;
    const int columns = (d.mWidth - 2 * cw + mw - 1) / mw;
    const int rows = (d.mHeight - 2 * ch + mh - 1) / mh;
    // Only the x scale is tested; the parts are clipped only when it is exactly 1.
    const bool clipParts = IsExactlyOne(mScaleX);

    // Each group of parts draws through its own copy, so its clip does not reach the other groups
    // or this context.
    Graphics centre(*this);
    if (clipParts)
        centre.ClipRect(d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            centre.DrawImage(image, d.mX + cw + i * mw, d.mY + ch + j * mh, Rect(s.mX + cw, s.mY + ch, mw, mh));

    Graphics sides(*this);
    if (clipParts)
        sides.ClipRect(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
    for (int j = 0; j < rows; ++j) {
        sides.DrawImage(image, d.mX, d.mY + ch + j * mh, Rect(s.mX, s.mY + ch, cw, mh));
        sides.DrawImage(image, d.mX + d.mWidth - cw, d.mY + ch + j * mh, Rect(s.mX + cw + mw, s.mY + ch, cw, mh));
    }

    Graphics edges(*this);
    if (clipParts)
        edges.ClipRect(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
    for (int i = 0; i < columns; ++i) {
        edges.DrawImage(image, d.mX + cw + i * mw, d.mY, Rect(s.mX + cw, s.mY, mw, ch));
        edges.DrawImage(image, d.mX + cw + i * mw, d.mY + d.mHeight - ch, Rect(s.mX + cw, s.mY + ch + mh, mw, ch));
    }

    // The corners are drawn last, unscaled by tiling and with this context's clip.
    DrawImage(image, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    DrawImage(image, d.mX + d.mWidth - cw, d.mY, Rect(s.mX + cw + mw, s.mY, cw, ch));
    DrawImage(image, d.mX, d.mY + d.mHeight - ch, Rect(s.mX, s.mY + ch + mh, cw, ch));
    DrawImage(image, d.mX + d.mWidth - cw, d.mY + d.mHeight - ch, Rect(s.mX + cw + mw, s.mY + ch + mh, cw, ch));
}

HiddenUnder::HiddenUnder(const Graphics& g, Image* cover, int x, int y)
{
    auto* picture = dynamic_cast<MemoryImage*>(cover);
    // Nothing is changed unless leaving out is switched on and the picture replaces what lies
    // below it.
    if (!sLeaveOut || !g.ReplacesBelow(picture))
        return;
    const int left = TruncToInt(float(x) + g.mTranslateX), top = TruncToInt(float(y) + g.mTranslateY);
    const Rect clip = g.mClipRect.Intersection(Rect(0, 0, g.mTarget->mWidth, g.mTarget->mHeight));
    Rect core = picture->GetOpaqueCore();
    core.mX += left;
    core.mY += top;
    core = core.Intersection(clip);
    // A picture without opaque runs has no core either.
    const std::vector<int32_t>& runs = picture->GetOpaqueRuns();
    // Returns before anything is saved or changed on the target.
    if (runs.empty())
        return;
    mTarget = g.mTarget;
    mWas = mTarget->mHiddenArea;
    mWasRowsTop = mTarget->mHiddenRowsTop;
    mWasRows = mTarget->mHiddenRows;
    // The opaque core becomes the hidden area only when there is no area yet or the old one is
    // smaller; the areas are compared in 64 bits.
    if (core.mWidth > 0 && core.mHeight > 0
        && (!HasHiddenArea(mTarget) || int64_t(mWas.mWidth) * mWas.mHeight < int64_t(core.mWidth) * core.mHeight))
        mTarget->mHiddenArea = core;

    // The rows: in each, the run hidden until now (the rows' or the area's), the new area's
    // and the cover's, joined where they meet, else the longest.
    struct Run {
        int64_t left = 0, right = 0;
        bool Empty() const { return right <= left; }
    };
    // Runs that meet or touch are merged, otherwise the longer one is kept. Example: [0,10) and
    // [10,20) give [0,20), while [0,10) and [15,18) keep [0,10).
    auto join = [](Run a, Run b) {
        if (a.Empty() || b.Empty())
            return a.Empty() ? b : a;
        if (a.left <= b.right && b.left <= a.right)
            return Run{std::min(a.left, b.left), std::max(a.right, b.right)};
        return a.right - a.left >= b.right - b.left ? a : b;
    };
    auto inRect = [](const Rect& r, int64_t row) {
        return r.mWidth > 0 && r.mHeight > 0 && row >= r.mY && row < int64_t(r.mY) + r.mHeight
            ? Run{r.mX, int64_t(r.mX) + r.mWidth}
            : Run{};
    };
    // The runs hold a left and right pair per picture row, relative to the picture's left edge.
    const int64_t pictureRows = int64_t(runs.size() / 2);
    // The rows span the picture rows inside the clip, the new area's rows and the old rows, so no
    // hidden row is lost.
    int64_t first = std::max<int64_t>(top, clip.mY);
    int64_t end = std::min<int64_t>(top + pictureRows, int64_t(clip.mY) + clip.mHeight);
    const Rect& area = mTarget->mHiddenArea;
    if (area.mWidth > 0 && area.mHeight > 0) {
        first = std::min<int64_t>(first, area.mY);
        end = std::max<int64_t>(end, int64_t(area.mY) + area.mHeight);
    }
    if (!mWasRows.empty()) {
        first = std::min<int64_t>(first, mWasRowsTop);
        end = std::max<int64_t>(end, mWasRowsTop + int64_t(mWasRows.size() / 2));
    }
    std::vector<int32_t> rows;
    if (end > first)
        rows.resize(size_t(end - first) * 2);
    for (int64_t row = first; row < end; ++row) {
        Run was = inRect(mWas, row);
        const int64_t old = row - mWasRowsTop;
        if (!mWasRows.empty() && old >= 0 && old < int64_t(mWasRows.size() / 2))
            was = join(was, Run{mWasRows[size_t(old) * 2], mWasRows[size_t(old) * 2 + 1]});
        Run run = join(was, inRect(area, row));
        const int64_t own = row - top;
        if (own >= 0 && own < pictureRows && row >= clip.mY && row < int64_t(clip.mY) + clip.mHeight) {
            Run mine{std::max<int64_t>(left + runs[size_t(own) * 2], clip.mX),
                     std::min<int64_t>(left + runs[size_t(own) * 2 + 1], int64_t(clip.mX) + clip.mWidth)};
            run = join(run, mine);
        }
        // Rows with no run keep 0, 0.
        if (!run.Empty()) {
            rows[size_t(row - first) * 2] = int32_t(run.left);
            rows[size_t(row - first) * 2 + 1] = int32_t(run.right);
        }
    }
    // The top is stored even when no rows were made.
    mTarget->mHiddenRowsTop = int32_t(first);
    mTarget->mHiddenRows = std::move(rows);
}

HiddenUnder::~HiddenUnder()
{
    // Restores the area and rows saved by the constructor.
    if (mTarget != nullptr) {
        mTarget->mHiddenArea = mWas;
        mTarget->mHiddenRowsTop = mWasRowsTop;
        mTarget->mHiddenRows = std::move(mWasRows);
    }
}

} // namespace Zorva
