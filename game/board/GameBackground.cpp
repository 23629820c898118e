/*
 * Picks one of six background images from level thresholds read through a setting callback and
 * draws it full screen. StartZoom sets the zoom value to run from 1 down to 0 and Update advances
 * it; while it moves, Draw scales the image about the screen centre, otherwise it draws it plainly
 * at the origin. ChooseForLevel reads the board art, which must be loaded by then.
 */
#include "game/board/GameBackground.h"

#include "game/board/BoardArt.h"
#include "game/effects/FastMath.h"

#include "framework/files/StringFunctions.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace {
constexpr float kZoomSpeed = 0.02f; // per tick: 50 ticks
constexpr float kZoomExtra = 0.1f;
constexpr int kBackgroundCount = 6;
constexpr float kScreenCentreX = 400;
constexpr float kScreenCentreY = 300;
} // namespace

GameBackground::GameBackground() : mZoom(0, kZoomSpeed), mImageId(GameBackgroundImageId(1))
{
}

// Counts thresholds from index 0 on while each exists and is below the level. With
// set_level_base_0 = 5 and set_level_base_1 = 12, level 10 counts one and gets image 2. At most
// five are read, so image 6 is the highest; level 0 or below, or an empty callback, gives image 1.
std::string GameBackground::ImageIdForLevel(int level, const IntegerSetting& setting)
{
    if (level <= 0 || !setting)
        return GameBackgroundImageId(1);
    int count = 0;
    for (int k = 0; count < kBackgroundCount - 1; ++k) {
        int threshold = setting(Zorva::FormatString("set_level_base_%d", k), -1);
        if (threshold < 0 || threshold >= level)
            break;
        ++count;
    }
    return GameBackgroundImageId(count + 1);
}

void GameBackground::ChooseForLevel(int level, const IntegerSetting& setting)
{
    mImageId = ImageIdForLevel(level, setting);
    // The first image stays when no id of 1 to 6 matches.
    mImage = GetBoardArt().mGameBackgrounds[0];
    for (int number = 1; number <= kBackgroundCount; ++number)
        if (GameBackgroundImageId(number) == mImageId)
            mImage = GetBoardArt().mGameBackgrounds[number - 1];
}

void GameBackground::StartZoom()
{
    mZoom.mCurrent = mZoom.mPrevious = 1;
    mZoom.mTarget = 0;
}

void GameBackground::Update(float frames)
{
    mZoom.Update(frames);
}

void GameBackground::Draw(Zorva::Graphics* g) const
{
    if (!mImage)
        return;
    g->PushState();
    if (mZoom.IsMoving()) {
        // The scale is 1 plus a cosine blend between 0 and 0.1 driven by the zoom value, so it
        // starts at the extra 0.1 and settles to 1.
        float s = 1 + CosineBlend(0, kZoomExtra, mZoom.mCurrent);
        g->SetScale(s, s, kScreenCentreX, kScreenCentreY);
        Zorva::Transform2D transform;
        transform.Translate(-0.5f, -0.5f);
        g->DrawImageTransformedF(mImage, transform, kScreenCentreX, kScreenCentreY);
    } else {
        g->DrawImage(mImage, 0, 0);
    }
    g->PopState();
}
