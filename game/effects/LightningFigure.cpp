/*
 * Keeps a fixed set of lightning strokes whose ends sit on the figure's outline, found with
 * FindEdge. Update turns each stroke's two angles, moves its ends to the new outline points and
 * spends its life. A stroke whose life runs out, whose end misses the outline or whose length
 * collapses is rebuilt by NewStroke on the next update. mLineCount counts the strokes that are
 * lines, so at most two are lines at a time.
 */
#include "game/effects/LightningFigure.h"

#include "framework/graphics/Graphics.h"
#include "game/effects/RandomFunctions.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831853f;

} // namespace

LightningFigure::LightningFigure(Zorva::Image* image, int strokeCount) : ImageEdger(image)
{
    // No image or no count leaves mStrokes empty, so Update and Draw do nothing.
    if (mImage == nullptr || strokeCount <= 0)
        return;
    mStrokes.resize(size_t(strokeCount));
}

void LightningFigure::NewStroke(Stroke& stroke)
{
    // Bows are forced while two lines exist; otherwise it is even odds.
    const bool bow = mLineCount >= 2 || RandomInt(1, 2) == 1;
    const float spanLow = bow ? 15.0f : 25.0f, spanHigh = bow ? 25.0f : 35.0f;
    stroke.mStartAngle = RandomFloat(0, kTwoPi);
    // A span of 15 to 25 (bow) or 25 to 35 (line) pixels of arc turned into an angle: radius 100
    // and 20 pixels give 0.2 radians.
    stroke.mEndAngle = stroke.mStartAngle + RandomFloat(spanLow, spanHigh) / float(mRadius);
    // A ray that finds no outline puts that end at the centre; such a stroke is replaced
    // on the next update.
    int sx = mCenterX, sy = mCenterY, ex = mCenterX, ey = mCenterY;
    const bool startFound = FindEdge(stroke.mStartAngle, &sx, &sy);
    const bool endFound = FindEdge(stroke.mEndAngle, &ex, &ey);
    // The line being replaced is uncounted before the new stroke is made.
    if (stroke.mLightning != nullptr && stroke.mLightning->Kind() == 2)
        --mLineCount;
    stroke.mLightning.reset();
    if (bow) {
        stroke.mLightning = std::make_unique<LightningBow>(float(sx), float(sy), float(ex), float(ey),
                                                           RandomFloat(3, 5), 4.0f);
        stroke.mLightning->Regenerate();
        const float magnitude = RandomFloat(0.6f, 1.0f);
        stroke.mStartSpeed = float(RandomSign()) * magnitude;
        // The bow's ends turn the same way at close speeds, so it slides along the outline; a
        // line's ends turn in roughly opposite directions.
        stroke.mEndSpeed = stroke.mStartSpeed + RandomFloat(-0.4f, 0.4f);
    } else {
        stroke.mLightning = std::make_unique<LightningLine>(float(sx), float(sy), float(ex), float(ey),
                                                            RandomFloat(2, 3), 5.0f);
        stroke.mLightning->Regenerate();
        const float magnitude = RandomFloat(1.5f, 2.0f);
        stroke.mStartSpeed = float(RandomSign()) * magnitude;
        stroke.mEndSpeed = RandomFloat(-0.2f, 0.2f) - stroke.mStartSpeed;
        ++mLineCount;
    }
    stroke.mLife = RandomFloat(0.8f, 1.5f);
    // Life 0 makes the next Update rebuild the stroke.
    if (!startFound || !endFound)
        stroke.mLife = 0;
}

void LightningFigure::Update(float frames)
{
    for (Stroke& stroke : mStrokes) {
        // A new stroke is not advanced until the following update.
        if (stroke.mLife <= 0 || stroke.mLightning == nullptr) {
            NewStroke(stroke);
            continue;
        }
        LightningBase& lightning = *stroke.mLightning;
        lightning.UpdateFraction(frames);
        // Frames times 0.01 as seconds, as in LightningBase::UpdateFraction.
        const float s = frames * 0.01f;
        // fmod keeps the angle within one turn; a negative angle stays negative.
        stroke.mStartAngle = std::fmod(stroke.mStartAngle + s * stroke.mStartSpeed, kTwoPi);
        stroke.mEndAngle = std::fmod(stroke.mEndAngle + s * stroke.mEndSpeed, kTwoPi);
        int sx = 0, sy = 0, ex = 0, ey = 0;
        const bool startFound = FindEdge(stroke.mStartAngle, &sx, &sy);
        const bool endFound = FindEdge(stroke.mEndAngle, &ex, &ey);
        if (startFound)
            lightning.SetStart(float(sx), float(sy));
        if (endFound)
            lightning.SetEnd(float(ex), float(ey));
        // Ends under 0.1 pixels apart or off the outline mark the stroke for replacement; its life
        // is still reduced below.
        if (lightning.mLength < 0.1f || !startFound || !endFound)
            stroke.mLife = 0;
        stroke.mLife -= s;
    }
}

void LightningFigure::Draw(Zorva::Graphics* g, float x, float y)
{
    if (mStrokes.empty())
        return;
    // Moved back by the negative amount afterwards rather than saving the state.
    g->TranslateF(x, y);
    for (Stroke& stroke : mStrokes)
        if (stroke.mLightning != nullptr)
            stroke.mLightning->Draw(g);
    g->TranslateF(-x, -y);
}
