#pragma once

#include "framework/files/Color.h"
#include "framework/files/Matrix3x3.h"
#include "framework/files/Rect.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/Image.h"

#include <string>
#include <vector>

namespace Zorva {

class Font;

// The drawing state of a Graphics: what is drawn into and how.
class GraphicsState {
public:
    Image* mTarget = nullptr;
    float mTranslateX = 0; // added to every position
    float mTranslateY = 0;
    float mScaleX = 1.0f; // unscaled when both are exactly 1.0
    float mScaleY = 1.0f;
    float mScaleOriginX = 0; // fixed point of the scale in target coordinates
    float mScaleOriginY = 0;
    Rect mClipRect;
    Color mColor = Color(0, 0, 0, 255); // alpha already multiplied by mAlphaFactor
    Font* mFont = nullptr;
    int mDrawMode = 0;           // 0 normal, 1 additive; passed to the target as it is
    bool mColorizeImages = false; // images drawn in mColor instead of opaque white
    bool mFastStretch = false;    // nearest sampling in stretched blits
    bool mColorMarkup = true;     // colour markers in the text operations
    bool mLinearBlend = false;    // bilinear sampling in matrix and triangle blits
    bool mTargetIs3D = false;     // the target is the display's draw surface under the 3D device
    float mAlphaFactor = 1.0f;    // multiplies the alpha of every colour set
};

// The drawing context through which everything is drawn. Each call applies translation,
// scale and clip, picks the colour and calls one drawing operation of the target image.
// A context without a target draws into a static empty image, which ignores everything.
// Contexts belong to the thread that made them.
class Graphics : public GraphicsState {
public:
    explicit Graphics(Image* target = nullptr);
    // Takes the other's state, not its saved states.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy owned by the caller.
    Graphics* Duplicate() const;
    void PushState();
    // Nothing happens when no state is saved.
    void PopState();

    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetColor(const Color& color);
    void SetColor(int red, int green, int blue, int alpha = 255) { SetColor(Color(red, green, blue, alpha)); }
    const Color& GetColor() const { return mColor; }
    void SetAlphaFactor(float factor);
    float GetAlphaFactor() const { return mAlphaFactor; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetColorizeImages(bool flag) { mColorizeImages = flag; }
    bool GetColorizeImages() const { return mColorizeImages; }
    void SetFastStretch(bool flag) { mFastStretch = flag; }
    void SetLinearBlend(bool flag) { mLinearBlend = flag; }
    void Translate(int dx, int dy);
    void TranslateF(float dx, float dy);
    // The origin is in this context's coordinates; the translation is added to it.
    void SetScale(float scaleX, float scaleY, float originX, float originY);
    // Neither applies the scale.
    void SetClipRect(int x, int y, int width, int height);
    void SetClipRect(const Rect& rect) { SetClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    void ClipRect(int x, int y, int width, int height);
    void ClipRect(const Rect& rect) { ClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    bool IsUnscaled() const;
    // Whether image, drawn now with DrawImage at whole pixels, puts each of its opaque
    // pixels into the target as it is, whatever lay there: unscaled, in the normal mode,
    // neither tinted nor faded, by a blit that copies (not the palette blend) into a target
    // whose opaque blits replace (Image::OpaqueBlitsReplace). Leaving out drawing that a
    // picture covers later rests on this answer alone; false for anything but a MemoryImage,
    // and for a surface image with a colour key (its copy skips the key's pixels).
    bool ReplacesBelow(const Image* image) const;

    void FillRect(int x, int y, int width, int height);
    void FillRect(const Rect& rect) { FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // A one-pixel outline covering (width + 1) x (height + 1) pixels.
    void DrawRect(int x, int y, int width, int height);
    void DrawRect(const Rect& rect) { DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    void DrawLine(int x1, int y1, int x2, int y2);
    // Limits a line to the clip rectangle in place; false when it lies outside.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;

    void DrawImage(Image* image, int x, int y);
    // Nothing is drawn when the source rectangle leaves the image or has a negative corner or size.
    void DrawImage(Image* image, int x, int y, const Rect& srcRect);
    void DrawImageF(Image* image, float x, float y);
    void DrawImageF(Image* image, float x, float y, const Rect& srcRect);
    void DrawImageMirror(Image* image, int x, int y, const Rect& srcRect, bool mirror = true);
    void DrawImageStretched(Image* image, int x, int y, int width, int height);
    void DrawImageStretched(Image* image, const Rect& destRect, const Rect& srcRect);
    void DrawImageMirrorStretched(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror = true);
    // The source point (centerX, centerY), relative to the source rectangle, lands at
    // (x + centerX, y + centerY) and the image turns about it (radians, counter-clockwise).
    // No source rectangle means the whole image.
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                           const Rect* srcRect = nullptr);
    void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                          const Rect* srcRect = nullptr);
    // The matrix maps the source rectangle centred on the origin.
    void DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& srcRect, float x, float y);
    // The image (or the source rectangle) centred on the origin, transformed, then moved by
    // (x, y); drawn with the cheapest operation the transform allows. The plain forms draw
    // at whole pixels, the F forms at float positions.
    void DrawImageTransformed(Image* image, const Transform2D& transform, float x, float y);
    void DrawImageTransformed(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y);
    void DrawImageTransformedF(Image* image, const Transform2D& transform, float x, float y);
    void DrawImageTransformedF(Image* image, const Transform2D& transform, const Rect& srcRect, float x,
                               float y);
    void DrawImageCel(Image* image, int x, int y, int column, int row);
    void DrawImageCel(Image* image, int x, int y, int celIndex);
    void DrawImageCelStretched(Image* image, const Rect& destRect, int column, int row);
    void DrawImageCelStretched(Image* image, const Rect& destRect, int celIndex);
    void DrawTexturedTriangle(Image* image, const TriVertex& first, const TriVertex& second, const TriVertex& third);
    // triangles holds 3 x count vertices; a scaled context moves them in place.
    void DrawTexturedTriangles(Image* image, TriVertex* triangles, int count);
    // A nine-part box: corners drawn once, edges and centre repeated to fill destRect.
    void DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image);
    void DrawImageBox(const Rect& destRect, Image* image);

    // Text, through the current font; y is the baseline. Without a font nothing is drawn
    // and every width is 0.
    void DrawString(const std::string& text, int x, int y, bool floatPositions = false);
    int StringWidth(const std::string& text);
    // Draws (or only measures) length characters from start (negative: to the end), reading
    // colour markers: ^RRGGBB^ sets the colour, ^oldclr^ returns to previousColor (packed
    // 0xAARRGGBB, -1 for the current colour), ^^ is one caret. Justification 0 centres the
    // text in width, 1 right-aligns it, anything else aligns it left. Returns the width of
    // the visible characters. The colour of the last marker stays set.
    int DrawMarkupString(const std::string& text, int x, int y, int width, int justification, bool draw = true,
                         int start = 0, int length = -1, int previousColor = -1, bool floatPositions = false);
    // Draws text wrapped into rect's width from its top, breaking at blanks, newlines and '|';
    // returns the height used. lineSpacing -1 takes the font's. maxWidth receives the widest
    // line; lineWidth gives the first line's indentation and receives the last line's width.
    int DrawStringWrapped(const Rect& rect, const std::string& text, int lineSpacing = -1, int justification = -1,
                          int* maxWidth = nullptr, int length = -1, int* lineWidth = nullptr);
    // The height (and widest line) DrawStringWrapped would give for that width.
    int GetWrappedHeight(int width, const std::string& text, int lineSpacing = -1, int* maxWidth = nullptr);

private:
    const Color& ImageColor() const;
    // Whether drawing within bounds (target pixels) lands wholly inside the target's hidden
    // area, or the same for drawing from (left, top) to (right, bottom) in fractions of
    // pixels, with a margin for the rounding of resampled drawing.
    bool Hidden(const Rect& bounds) const;
    bool HiddenF(float left, float top, float right, float bottom) const;
    // The same for a resampled drawing into dest (a width or height below 0 reaches back).
    bool HiddenF(const Rect& dest) const;
    Rect ScaledRect(int x, int y, int width, int height) const;
    void DrawTransformed(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y,
                         bool floatPositions);
    void DrawScaledMatrix(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y);

    std::vector<GraphicsState> mStateStack;
};

// While it lives, drawing into g's target is left out under the opaque core
// (MemoryImage::GetOpaqueCore) of cover drawn as it is at (x, y), and triangles and opaque
// copies also under its rows' opaque runs (MemoryImage::GetOpaqueRuns): draw cover there
// once it has gone, before anything else is drawn under those pixels. It does nothing where
// cover would not replace what lies below (Graphics::ReplacesBelow). It keeps a larger
// hidden area already set, and in each row the hidden run already set where that is longer
// than the cover's and apart from it. It puts the target's hidden pixels back when it goes.
class HiddenUnder {
public:
    HiddenUnder(const Graphics& g, Image* cover, int x, int y);
    ~HiddenUnder();
    HiddenUnder(const HiddenUnder&) = delete;
    HiddenUnder& operator=(const HiddenUnder&) = delete;

    // Off, nothing is left out: for comparing pictures drawn both ways.
    static inline bool sLeaveOut = true;

private:
    Image* mTarget = nullptr;
    Rect mWas;
    int32_t mWasRowsTop = 0;
    std::vector<int32_t> mWasRows;
};

} // namespace Zorva
