/*
 * Generates short jagged spark strokes along a rectangle inset from a brick cel and draws them as
 * doubled lines. The constructor, and then Update every kTicksPerShape ticks, call Rebuild, which
 * starts each stroke at a random place on the outline and takes its points from OutlinePoint. Draw
 * only reads the stored points.
 */
#include "game/board/BrickLightning.h"

#include "game/effects/RandomFunctions.h"

#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTicksPerShape = 5;
constexpr int kPointsPerStroke = 7;
constexpr float kStrokeLength = 0.3f; // of the outline
constexpr float kInset = 3;
constexpr float kJitter = 2.5f;
} // namespace

// Sizes are clamped to at least 8 so the inset rectangle keeps positive sides, and a negative
// stroke count becomes no strokes.
BrickLightning::BrickLightning(int width, int height, int strokes)
    : mWidth(std::max(width, 8)), mHeight(std::max(height, 8)), mStrokeCount(std::max(strokes, 0))
{
    Rebuild();
}

void BrickLightning::Update(float frames)
{
    mTime += frames;
    if (mTime >= kTicksPerShape) {
        // Keeping the remainder holds the rebuild rhythm steady; one very large step still
        // rebuilds only once.
        mTime = std::fmod(mTime, kTicksPerShape);
        Rebuild();
    }
}

BrickLightning::Point BrickLightning::OutlinePoint(float t) const
{
    // A rectangle inset a little from the cel, walked clockwise from the top-left corner.
    float w = float(mWidth) - 2 * kInset;
    float h = float(mHeight) - 2 * kInset;
    // The fraction of t times the perimeter. A 40x30 cel gives w 34, h 24 and perimeter 116; t 0.5
    // gives d 58, which passes the top (34) and right (24) edges and lands on the bottom-right
    // corner (37, 27).
    float d = (t - std::floor(t)) * 2 * (w + h);
    if (d < w)
        return {kInset + d, kInset};
    d -= w;
    if (d < h)
        return {kInset + w, kInset + d};
    d -= h;
    if (d < w)
        return {kInset + w - d, kInset + h};
    d -= w;
    return {kInset, kInset + h - d};
}

void BrickLightning::Rebuild()
{
    mStrokes.assign(size_t(mStrokeCount), {});
    for (auto& stroke : mStrokes) {
        float start = RandomFloat(0, 1);
        for (int i = 0; i < kPointsPerStroke; ++i) {
            Point p = OutlinePoint(start + kStrokeLength * float(i) / float(kPointsPerStroke - 1));
            // Only the inner points are jittered, so each stroke starts and ends on the outline;
            // its 7 points span 0.3 of the perimeter.
            bool end = i == 0 || i == kPointsPerStroke - 1;
            if (!end) {
                p.mX += RandomFloat(-kJitter, kJitter);
                p.mY += RandomFloat(-kJitter, kJitter);
            }
            stroke.push_back(p);
        }
    }
}

void BrickLightning::Draw(Zorva::Graphics* g, float x, float y) const
{
    for (const auto& stroke : mStrokes)
        for (size_t i = 1; i < stroke.size(); ++i) {
            int x1 = int(x + stroke[i - 1].mX);
            int y1 = int(y + stroke[i - 1].mY);
            int x2 = int(x + stroke[i].mX);
            int y2 = int(y + stroke[i].mY);
            // Two pixels wide, so the spark reads on a bright brick.
            g->DrawLine(x1, y1, x2, y2);
            g->DrawLine(x1 + 1, y1, x2 + 1, y2);
        }
}
