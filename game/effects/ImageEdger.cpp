/*
 * Casts rays from the centre of a memory image's cel to find the first dark pixel in each
 * direction, giving points on the outline of the figure drawn there. The constructor fixes the
 * centre and the ray length once from the cel size. FindEdge walks a Bresenham line from the
 * centre and asks IsBackground at each point. DrawDebug sweeps FindEdge over a full turn and marks
 * every point found. Every method returns at once when the image given was not a MemoryImage.
 */
#include "game/effects/ImageEdger.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Truncate.h"
#include "game/effects/FastMath.h"

#include <cstdlib>

using namespace Zorva;

// The dynamic_cast yields null for any other kind of image, and every method checks for that.
ImageEdger::ImageEdger(Image* image) : mImage(dynamic_cast<MemoryImage*>(image))
{
    if (mImage == nullptr)
        return;
    mCenterX = mImage->GetCelWidth() / 2;
    mCenterY = mImage->GetCelHeight() / 2;
    // Summed in 64 bits so a large cel cannot overflow int, then clamped to the int maximum before
    // the root. Example: a 200 by 100 cel has centre 100, 50 and squared 12500, so the radius
    // comes from 12500.
    const int64_t squared = int64_t(mCenterX) * mCenterX + int64_t(mCenterY) * mCenterY;
    mRadius = IntSqrt(squared > 0x7FFFFFFF ? 0x7FFFFFFF : int(squared));
    // Kept at least 1 so DrawDebug's step of 0.5 / mRadius never divides by zero.
    if (mRadius < 1)
        mRadius = 1;
}

bool ImageEdger::IsBackground(int x, int y)
{
    if (mImage == nullptr)
        return false;
    const Rect cel = mImage->GetCelRect(mCel);
    // Tested before the image bounds: a ray that leaves its cel stops there even when a
    // neighbouring cel's pixels are bright.
    if (x < cel.mX || y < cel.mY || x >= cel.mX + cel.mWidth || y >= cel.mY + cel.mHeight)
        return true;
    // Guards the read below when the cel rectangle reaches past the image.
    if (x < 0 || y < 0 || x >= mImage->GetWidth() || y >= mImage->GetHeight())
        return true;
    const uint32_t* bits = mImage->GetBits();
    // Without bits, points inside the cel count as figure.
    if (bits == nullptr)
        return false;
    const uint32_t pixel = bits[int64_t(y) * mImage->GetWidth() + x];
    // Red, green and blue bytes summed; the top byte is ignored. Example: 0xFF010101 sums to 3, so
    // it is background.
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 5;
}

bool ImageEdger::FindEdge(float angle, int* outX, int* outY)
{
    if (mImage == nullptr)
        return false;
    const Rect cel = mImage->GetCelRect(mCel);
    const int startX = cel.mX + mCenterX;
    const int startY = cel.mY + mCenterY;
    const int endX = startX + TruncToInt(double(FastSinPrecise(angle)) * mRadius);
    const int endY = startY + TruncToInt(double(FastCosPrecise(angle)) * mRadius);
    // Turns image coordinates back into the cel's own by subtracting the cel's corner.
    const auto found = [&](int x, int y) {
        if (outX != nullptr)
            *outX = x - cel.mX;
        if (outY != nullptr)
            *outY = y - cel.mY;
        return true;
    };
    // Bresenham from the centre toward the end, testing each point before stepping.
    const int dx = std::abs(endX - startX), dy = std::abs(endY - startY);
    const int sx = endX >= startX ? 1 : -1, sy = endY >= startY ? 1 : -1;
    int x = startX, y = startY;
    if (dx >= dy) {
        // Doubled error term keeps the walk in integers: each x step adds 2 * dy, and y steps once
        // the error reaches 0.
        int error = 2 * dy - dx;
        // Tests the start and the next dx - 1 points; the end point is tested after the loops.
        for (int i = 0; i < dx; ++i) {
            if (IsBackground(x, y))
                return found(x, y);
            if (error >= 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x += sx;
        }
    } else {
        int error = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            if (IsBackground(x, y))
                return found(x, y);
            if (error >= 0) {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y += sy;
        }
    }
    // Also covers a zero-length ray, where dx and dy are 0 and neither loop runs.
    if (IsBackground(endX, endY))
        return found(endX, endY);
    return false;
}

void ImageEdger::DrawDebug(Graphics* g, int x, int y)
{
    if (mImage == nullptr)
        return;
    g->PushState();
    g->Translate(x, y);
    // Drawn at the local origin so the cel-relative points from FindEdge line up with the picture.
    g->DrawImageCel(mImage, 0, 0, mCel);
    g->SetColor(255, 255, 255, 255);
    g->FillRect(mCenterX - 2, mCenterY - 2, 4, 4);
    // Half a pixel of arc at the ray's end; a radius of 111 gives about 0.0045 radians, so about
    // 1400 rays.
    const float step = 0.5f / float(mRadius);
    for (float angle = 0; angle < 6.283185f; angle += step) {
        int ex = 0, ey = 0;
        if (FindEdge(angle, &ex, &ey))
            g->FillRect(ex, ey, 1, 1);
    }
    g->PopState();
}
