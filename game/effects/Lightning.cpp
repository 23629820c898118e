/*
 * Builds and animates lightning strokes as chains of points between a start and an end.
 * BuildPoints puts fixed points at both ends and scattered free points between, bent into a bow or
 * a zigzag; UpdateFraction then makes each free point tremble about its rest place. SetStart and
 * SetEnd move one end by turning and scaling every rest place about the other end, so the shape
 * follows the ends without being rebuilt. LightningDraw draws each segment as a turned, stretched
 * image, looking its two images up again whenever the effect image generation changes.
 */
#include "game/effects/Lightning.h"

#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Truncate.h"
#include "game/effects/EffectImages.h"
#include "game/effects/FastMath.h"
#include "game/effects/RandomFunctions.h"

#include <cmath>
#include <cstdint>

using namespace Zorva;

namespace {

// Below this a stroke has no direction: nothing is divided by its length.
constexpr float kNoLength = 1e-4f;
// More points than any stroke needs; a larger count is cut to this.
constexpr float kMaxSegments = 256;

} // namespace

LightningPointLive::LightningPointLive(float x, float y, bool fixed) : LightningPoint(x, y), mFixed(fixed)
{
    NewDirection();
}

void LightningPointLive::NewDirection()
{
    // The sign points back across the rest place: a positive offset gets a negative speed. Each
    // axis moves at 20 to 50 pixels per second.
    mVelocityX = RandomFloat(20, 50) * (mOffsetX > 0 ? -1.0f : 1.0f);
    mVelocityY = RandomFloat(20, 50) * (mOffsetY > 0 ? -1.0f : 1.0f);
    mTimer = RandomFloat(0.06f, 0.1f);
}

void LightningPointLive::UpdateFraction(float seconds)
{
    if (mFixed)
        return;
    // When the timer runs out, a new direction and timer are drawn before this step's move.
    mTimer -= seconds;
    if (mTimer < 0)
        NewDirection();
    mOffsetX += seconds * mVelocityX * mSpeedFactor;
    mOffsetY += seconds * mVelocityY * mSpeedFactor;
}

LightningBase::LightningBase(float x1, float y1, float x2, float y2, float bend, float segments)
    : mStartX(x1), mStartY(y1), mEndX(x2), mEndY(y2), mBend(bend), mSegments(segments)
{
    // Written as a negation so a NaN count also becomes 2.
    if (!(mSegments >= 2))
        mSegments = 2;
    if (mSegments > kMaxSegments)
        mSegments = kMaxSegments;
    const float dx = x2 - x1, dy = y2 - y1;
    mLength = FastSqrt(dx * dx + dy * dy);
}

void LightningBase::UpdateFraction(float frames)
{
    // One frame is taken as a hundredth of a second.
    const float seconds = frames * 0.01f;
    for (auto& point : mPoints)
        point->UpdateFraction(seconds);
}

LightningPoint* LightningBase::NewPoint(float x, float y, bool fixed)
{
    // The point returned is owned by mPoints once BuildPoints stores it.
    return new LightningPointLive(x, y, fixed);
}

void LightningBase::Draw(Graphics* g)
{
    // Written as i + 1 so an empty list does not wrap around; n points give n - 1 segments, and i
    // is passed as each one's index.
    for (size_t i = 0; i + 1 < mPoints.size(); ++i)
        DrawSegment(g, int(i), mPoints[i]->GetX(), mPoints[i]->GetY(), mPoints[i + 1]->GetX(),
                    mPoints[i + 1]->GetY());
}

void LightningBase::DrawSegment(Graphics* g, int, float x1, float y1, float x2, float y2)
{
    g->DrawLine(TruncToInt(x1), TruncToInt(y1), TruncToInt(x2), TruncToInt(y2));
}

void LightningBase::BuildPoints(bool bowed)
{
    // Rebuilt from scratch; both ends are fixed points, so they never tremble.
    mPoints.clear();
    mPoints.emplace_back(NewPoint(mStartX, mStartY, true));
    // This build's bend amplitude: 60 to 100 percent of mBend.
    const float k = RandomFloat(0.6f, 1.0f) * mBend;
    const float dx = mEndX - mStartX, dy = mEndY - mStartY;
    // A stroke without length has no direction: its points lie on the start.
    Vector2 u(0, 0);
    if (mLength > kNoLength)
        u = Vector2(dx / mLength, dy / mLength);
    Vector2 n = u;
    Vector2Perpendicular(n);
    const float step = 1.0f / mSegments;
    // One segment's length along the stroke, used to nudge points forward or back.
    const Vector2 v(u.x * mLength / mSegments, u.y * mLength / mSegments);
    // Float counter: 4 segments give inner points at i = 1, 2, 3, five points in all; 4.5 gives i
    // = 1 to 4, and the last segment comes out shorter.
    for (float i = 1; i < mSegments; i += 1) {
        const float t = i * step;
        float px = mStartX + t * dx, py = mStartY + t * dy;
        if (bowed) {
            // The bow's height is 0 at the ends and k at the middle.
            const float h = FastSin(3.1415f * t) * k;
            px += n.x * h;
            py += n.y * h;
            // Bowed points get an extra 20 to 30 percent of their height to a random side.
            const float wobble = RandomFloat(0.2f, 0.3f);
            const float side = float(RandomSign()) * wobble;
            px += side * n.x * h;
            py += side * n.y * h;
        } else {
            // Line points swing 40 to 70 percent of k to a random side, making the zigzag.
            const float swing = RandomFloat(0.4f, 0.7f);
            const float side = float(RandomSign()) * swing;
            px += side * n.x * k;
            py += side * n.y * k;
        }
        // Every inner point also shifts 5 to 10 percent of a segment along the stroke.
        const float along = RandomFloat(0.05f, 0.1f);
        const float shift = float(RandomSign()) * along;
        px += shift * v.x;
        py += shift * v.y;
        mPoints.emplace_back(NewPoint(px, py, false));
    }
    mPoints.emplace_back(NewPoint(mEndX, mEndY, true));
}

void LightningBase::SetStart(float x, float y)
{
    // Called before the fields change because MoveEnd reads the old end and the old length.
    MoveEnd(true, x, y);
    mStartX = x;
    mStartY = y;
}

void LightningBase::SetEnd(float x, float y)
{
    MoveEnd(false, x, y);
    mEndX = x;
    mEndY = y;
}

void LightningBase::MoveEnd(bool movingStart, float newX, float newY)
{
    const float pivotX = movingStart ? mEndX : mStartX, pivotY = movingStart ? mEndY : mStartY;
    const float oldX = movingStart ? mStartX : mEndX, oldY = movingStart ? mStartY : mEndY;
    const Vector2 toNew(pivotX - newX, pivotY - newY);
    const Vector2 toOld(pivotX - oldX, pivotY - oldY);
    const float newLength = FastSqrt(toNew.x * toNew.x + toNew.y * toNew.y);
    const float oldLength = mLength;
    mLength = newLength;
    // Negated so a NaN length also takes this path.
    if (!(oldLength > kNoLength)) {
        // No old direction to turn from: lay the rest places evenly on the new line.
        const float startX = movingStart ? newX : pivotX, startY = movingStart ? newY : pivotY;
        const float endX = movingStart ? pivotX : newX, endY = movingStart ? pivotY : newY;
        // Kept at least 1 so a single point does not divide by zero; 5 points get t = 0, 0.25,
        // 0.5, 0.75 and 1.
        const size_t last = mPoints.size() > 1 ? mPoints.size() - 1 : 1;
        for (size_t i = 0; i < mPoints.size(); ++i) {
            const float t = float(i) / float(last);
            mPoints[i]->SetRest(startX + t * (endX - startX), startY + t * (endY - startY));
        }
        return;
    }
    // Every rest place is turned by the change of direction and scaled by the change of length
    // about the pivot: doubling the length without a turn doubles each offset from the pivot.
    const float d = Vector2Angle(toNew) - Vector2Angle(toOld);
    const float cosine = FastCosPrecise(d), sine = FastSinPrecise(d);
    const float scale = newLength / oldLength;
    for (auto& point : mPoints) {
        const float rx = point->mRestX - pivotX, ry = point->mRestY - pivotY;
        const float turnedX = cosine * rx - sine * ry, turnedY = sine * rx + cosine * ry;
        point->SetRest(pivotX + turnedX * scale, pivotY + turnedY * scale);
    }
}

namespace {

// Looked up on first use, and again whenever the effects' images are forgotten.
Image* gCenterImage = nullptr;
Image* gLineImage = nullptr;
int gImageGeneration = -1;

} // namespace

void LightningDraw::Draw(Graphics* g)
{
    // Every segment is drawn in mode 1, and mode 0 is set afterwards whatever mode was set before.
    g->SetDrawMode(1);
    LightningBase::Draw(g);
    g->SetDrawMode(0);
}

void LightningDraw::DrawSegment(Graphics* g, int index, float x1, float y1, float x2, float y2)
{
    // The images are looked up again only when the generation changes, not for every segment.
    if (gImageGeneration != EffectImageGeneration()) {
        gImageGeneration = EffectImageGeneration();
        gCenterImage = GetEffectImage("IMAGE_GFX_LIGHTNING_LINE_CENTER");
        gLineImage = GetEffectImage("IMAGE_GFX_LIGHTNING_LINE");
    }
    // The centre image's width is the divisor for both images below, so without it nothing is
    // drawn.
    if (gCenterImage == nullptr || gCenterImage->GetWidth() <= 0)
        return;
    const float width = float(gCenterImage->GetWidth());
    const float dx = x2 - x1, dy = y2 - y1;
    // Squares truncated to int before summing: dx 3 and dy 4 give 9 + 16 = 25, so a length of 5.
    const int64_t squares = int64_t(TruncToInt(double(dy) * dy)) + TruncToInt(double(dx) * dx);
    const int length = IntSqrt(squares > INT32_MAX ? INT32_MAX : int(squares));
    if (length <= 0)
        return; // the segment has no direction
    // Index 0 and size - 2 are the first and last segments.
    const bool end = index == 0 || index == int(mPoints.size()) - 2;
    Image* image = end ? gCenterImage : gLineImage;
    if (image == nullptr)
        return;
    Transform2D transform;
    // The drawn width becomes 4.5 or 2 times the segment length, with a fixed thickness factor.
    if (end)
        transform.Scale(float(length) / width * 4.5f, 0.4f);
    else
        transform.Scale(float(length) / width * 2.0f, 0.12f);
    transform.RotateRad(Atan2F(dx, dy) + 3.14159265f / 2);
    // Scaled, then turned, then moved to the segment's midpoint.
    transform.Translate((x1 + x2) * 0.5f, (y1 + y2) * 0.5f);
    g->DrawImageTransformed(image, transform, 0, 0);
}
