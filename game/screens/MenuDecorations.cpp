/*
 * Animated pieces of the menu scene, each moved by Update per tick and UpdateFraction per frame
 * slice and then drawn. The pieces are a sideways-wrapping image layer, fireflies that follow
 * chained cubic segments around a centre, the title with a pulsing glow and timed sparkle runs,
 * and a swinging lamp with a flickering light between two firefly swarms. Images are looked up by
 * id, and a missing image is skipped when drawing.
 */
#include "game/screens/MenuDecorations.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/BezierCurve.h"
#include "game/effects/FastMath.h"
#include "game/effects/GfxManager.h"
#include "game/effects/RandomFunctions.h"
#include "game/effects/GfxImageEffects.h"

#include <cmath>

using namespace Zorva;

// The wrap width is the app's width, or 800 when there is no app.
ScrollingImageLayer::ScrollingImageLayer(Image* image, float speed, float x, float y)
    : mWrapWidth(gZorvaApp != nullptr ? gZorvaApp->mWidth : 800), mImage(image), mX(x), mY(y), mSpeed(speed)
{
}

void ScrollingImageLayer::UpdateFraction(float frames)
{
    mX += frames * mSpeed;
    const float width = mImage != nullptr ? float(mImage->GetWidth()) : 0;
    // Moving right, the image restarts fully off the left edge once its left edge passes the wrap
    // width. Moving left, it restarts at the wrap width once it is fully off the left. With a wrap
    // of 800, an image 200 wide moving right jumps from just past 800 to −200.
    if (mSpeed > 0 && mX > float(mWrapWidth))
        mX = -width;
    else if (mSpeed < 0 && mX < -width)
        mX = float(mWrapWidth);
}

void ScrollingImageLayer::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    const float width = float(mImage->GetWidth());
    g->DrawImageF(mImage, mX, mY);
    // A second copy, shifted by one whole wrap width, fills the side the first copy leaves open.
    // With a wrap of 800, an image 300 wide at x 600 is also drawn at −200. Only when the right
    // edge lands exactly on the wrap width is a single copy drawn.
    if (width + mX > float(mWrapWidth))
        g->DrawImageF(mImage, mX - float(mWrapWidth), mY);
    else if (width + mX < float(mWrapWidth))
        g->DrawImageF(mImage, mX + float(mWrapWidth), mY);
}

FlyingBugCurve::FlyingBugCurve(int centerX, int centerY, int radius)
    : mCenterX(float(centerX)), mCenterY(float(centerY)), mRadius(float(radius))
{
    // After the reset, both ends sit at the centre. The first NextSegment makes a segment leaving
    // the centre, and the second starts from that segment's random end, so the motion starts away
    // from the centre.
    ResetToCenter();
    NextSegment();
    NextSegment();
}

void FlyingBugCurve::ResetToCenter()
{
    mT = 0;
    mX = mStartX = mEndX = mCenterX;
    mY = mStartY = mEndY = mCenterY;
    mStartControlX = mStartControlY = mEndControlX = mEndControlY = 0;
}

void FlyingBugCurve::NextSegment()
{
    mStartX = mEndX;
    mStartY = mEndY;
    // Each segment starts where the previous one ended, and its start control is the previous end
    // control mirrored.
    mStartControlX = -mEndControlX;
    mStartControlY = -mEndControlY;
    // The end point falls in a square of side 2·radius around the centre, with each axis drawn
    // separately; both end controls get 5 to 10.
    const float dy = RandomFloat(-mRadius, mRadius);
    const float dx = RandomFloat(-mRadius, mRadius);
    mEndX = mCenterX + dx;
    mEndY = mCenterY + dy;
    mEndControlY = RandomFloat(5, 10);
    mEndControlX = RandomFloat(5, 10);
}

void FlyingBugCurve::Step(float frames)
{
    mT += frames * mSpeed;
    const BezierCurve curve(mStartX, mStartY, mStartControlX, mStartControlY, mEndX, mEndY, mEndControlX,
                            mEndControlY);
    const Vector2 point = curve.GetPoint(mT);
    mX = point.x;
    mY = point.y;
    // The point is placed from the curve at the current t before the wrap, even when t has passed
    // 1. Any excess past 1 is dropped when t restarts at 0 on the next segment.
    if (mT >= 1) {
        mT = 0;
        NextSegment();
    }
}

FlyingBug::FlyingBug(int centerX, int centerY, int radius) : FlyingBugCurve(centerX, centerY, radius)
{
    // Scale and speed are chosen after the base constructor has already built segments. The reset
    // and two new segments then rebuild the curve from the centre.
    mScale = RandomFloat(0.3f, 0.7f);
    mSpeed = RandomFloat(0.004f, 0.006f);
    ResetToCenter();
    NextSegment();
    NextSegment();
    mImage = GetImageById("IMAGE_GFX_FLY");
    mGlowPhase = RandomFloatUpTo(3.14f);
    mGlowSpeed = RandomFloat(0.08f, 0.12f);
}

void FlyingBug::Update()
{
    ++mTickCount;
    // The cel alternates between 0 and 1 every 10 ticks.
    if (mTickCount % 10 == 0)
        mCel ^= 1;
}

void FlyingBug::UpdateFraction(float frames)
{
    Step(frames);
    mGlowPhase += frames * mGlowSpeed;
}

void FlyingBug::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    g->PushState();
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    // The alpha swings between 135 and 255 with the glow phase.
    g->SetColor(255, 255, 255, int(std::sin(mGlowPhase) * 60 + 195));
    Transform2D transform;
    transform.Scale(mScale, mScale);
    transform.Translate(mX, mY);
    // Only the current cel of the image is drawn.
    g->DrawImageTransformedF(mImage, transform, mImage->GetCelRect(mCel), 0, 0);
    g->PopState();
}

FlyingBugSwarm::FlyingBugSwarm(int centerX, int centerY, int radius, int count)
{
    for (int i = 0; i < count; ++i)
        mBugs.push_back(std::make_unique<FlyingBug>(centerX, centerY, radius));
}

void FlyingBugSwarm::Update()
{
    for (auto& bug : mBugs)
        bug->Update();
}

void FlyingBugSwarm::UpdateFraction(float frames)
{
    for (auto& bug : mBugs)
        bug->UpdateFraction(frames);
}

void FlyingBugSwarm::Draw(Graphics* g)
{
    for (auto& bug : mBugs)
        bug->Draw(g);
}

MenuTitle::MenuTitle()
    : mTextImage(GetImageById("IMAGE_TITLE_TEXT")), mWireImage(GetImageById("IMAGE_TITLE_WIRE")),
      mStonesImage(GetImageById("IMAGE_TITLE_STONES")), mSparkles(std::make_unique<GfxManager>())
{
}

MenuTitle::~MenuTitle() = default;

void MenuTitle::Update()
{
    ++mTickCount;
    // A sparkle run starts on every 350th tick; the sparkle effects still update on every tick.
    if (mTickCount % 350 == 0)
        StartSparkles();
    mSparkles->Update();
}

void MenuTitle::UpdateFraction(float frames)
{
    mGlowPhase += frames * 0.04f;
    mSparkles->UpdateFraction(frames);
}

void MenuTitle::Draw(Graphics* g)
{
    g->PushState();
    const int width = mTextImage != nullptr ? mTextImage->GetWidth() : 0;
    // The title is centred on a fixed width of 800, not the app's width, and sits 7 pixels down;
    // the wire and stones share its origin.
    g->Translate((800 - width) / 2, 7);
    if (mTextImage != nullptr)
        g->DrawImage(mTextImage, 0, 0);
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    // The glow runs from 0 to 0.2, so the wire reaches alpha 51 at most and the stones 45.
    const float glow = (FastSin(mGlowPhase) + 1) * 0.5f * 0.2f;
    g->SetColor(255, 255, 255, int(glow * 255));
    if (mWireImage != nullptr)
        g->DrawImage(mWireImage, 0, 0);
    g->SetColor(255, 255, 255, int(glow * 0.9f * 255));
    if (mStonesImage != nullptr)
        g->DrawImage(mStonesImage, 0, 0);
    // Mode, colourising and colour are reset before the sparkles are drawn.
    g->SetDrawMode(0);
    g->SetColorizeImages(false);
    g->SetColor(255, 255, 255);
    mSparkles->Draw(g);
    g->PopState();
}

void MenuTitle::StartSparkles()
{
    struct Point {
        int x, y;
    };
    static const Point kFirst[] = {{61, 81},   {56, 113},  {56, 125},  {58, 141},  {241, 50},
                                   {242, 93},  {286, 64},  {304, 136}, {344, 106}, {494, 49},
                                   {485, 131}, {513, 85},  {572, 56},  {576, 124}, {738, 92}};
    static const Point kOther[] = {{68, 55},   {74, 81},   {84, 102},  {119, 50},  {127, 70},  {140, 100},
                                   {174, 30},  {393, 33},  {393, 78},  {442, 43},  {490, 81},  {488, 109},
                                   {489, 122}, {489, 135}, {673, 47},  {676, 89},  {721, 58}};
    // A language_id of 1 picks the first point table, and any other value, including no app, picks
    // the second; the count comes from the chosen table.
    const int language = gZorvaApp != nullptr ? gZorvaApp->GetInteger("language_id", 0) : 0;
    const Point* points = language == 1 ? kFirst : kOther;
    const int count = language == 1 ? int(std::size(kFirst)) : int(std::size(kOther));
    for (int i = 0; i < count; ++i) {
        mSparkles->Add(new GfxFlareFlash(float(points[i].x), float(points[i].y), 0.5f, Color(255, 255, 255, 255)));
        // A 0.1 delay effect follows each flash, except the last flash of the second table.
        if (language == 1 || i + 1 < count)
            mSparkles->Add(new GfxDelay(0.1f));
    }
}

MenuLamp::MenuLamp()
    : mLampImage(GetImageById("IMAGE_MENU_LAMP")), mLightImage(GetImageById("IMAGE_MENU_LAMP_LIGHT")),
      mGlowImage(GetImageById("IMAGE_GFX_LAMP_GLOW"))
{
}

void MenuLamp::Update()
{
    ++mTickCount;
    // Every 8 ticks the glow alpha is redrawn at random from the range 10 to 50.
    if (mTickCount % 8 == 0)
        mGlowAlpha = RandomInt(10, 50);
    mFront.Update();
    mBack.Update();
}

void MenuLamp::UpdateFraction(float frames)
{
    mSwingPhase += frames * 0.01f;
    // The swing angle stays within ±0.05, and every rotated draw turns about the point 35, 9.
    mSwingAngle = FastSin(mSwingPhase) * 0.05f;
    mFront.UpdateFraction(frames);
    mBack.UpdateFraction(frames);
}

void MenuLamp::Draw(Graphics* g)
{
    g->PushState();
    // The back swarm is drawn before the translation to the lamp and the front swarm after
    // PopState, so neither swarm is shifted to 723, 233. The back swarm lies behind the lamp and
    // the front swarm over it.
    mBack.Draw(g);
    g->Translate(723, 233);
    if (mLightImage != nullptr)
        g->DrawImageRotatedF(mLightImage, 0, 0, mSwingAngle, 35, 9);
    // The light is drawn once plainly and once colourised at the flicker alpha. The stretched glow
    // follows at 20 more alpha, and the lamp body is drawn last, on top.
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    g->SetColor(255, 255, 255, mGlowAlpha);
    if (mLightImage != nullptr)
        g->DrawImageRotatedF(mLightImage, 0, 0, mSwingAngle, 35, 9);
    g->SetColor(255, 255, 255, mGlowAlpha + 20);
    if (mGlowImage != nullptr)
        g->DrawImageStretched(mGlowImage, -20, 30, 120, 120);
    g->SetColorizeImages(false);
    g->SetDrawMode(0);
    if (mLampImage != nullptr)
        g->DrawImageRotatedF(mLampImage, 0, 0, mSwingAngle, 35, 9);
    g->PopState();
    mFront.Draw(g);
}
