/*
 * Shows logos one by one. The fade value runs from 0 to 1 and pauses at 0.5 while the hold lasts.
 * Update moves to the next logo once the fade stops and resets the fade, hold and zoom. Draw
 * centres the image and lays a cover over it whose opacity follows the fade.
 */
#include "game/screens/LogoSequence.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

#include <cmath>

using namespace Zorva;

LogoSequence::~LogoSequence()
{
    for (auto& entry : mEntries)
        if (entry.second)
            delete entry.first;
    mEntries.clear();
}

void LogoSequence::AddImage(Image* image, bool owned)
{
    mEntries.emplace_back(image, owned);
}

void LogoSequence::Update()
{
    if (IsRunning() && !mFade.IsMoving()) {
        ++mIndex;
        mFade.mCurrent = 0.0f;
        mHold = kLaterHold;
        mZoom = 1.0f;
    }
}

void LogoSequence::UpdateFraction(float frames)
{
    if (!IsRunning())
        return;
    // The hold counts down only while the fade is within 0.01 of the midpoint; otherwise the fade
    // advances.
    if (mHold > 0.0f && std::fabs(mFade.mCurrent - 0.5f) < 0.01f)
        mHold -= frames;
    else
        mFade.Update(frames);
    if (mZoomOn)
        mZoom += frames * kGrowth;
}

void LogoSequence::Draw(Graphics* g)
{
    if (!IsRunning())
        return;
    Image* image = mEntries[size_t(mIndex)].first;
    if (image == nullptr)
        return;
    const int width = gZorvaApp != nullptr ? gZorvaApp->mWidth : 800;
    const int height = gZorvaApp != nullptr ? gZorvaApp->mHeight : 600;
    g->PushState();
    if (mZoomOn) {
        Transform2D transform;
        transform.Scale(mZoom, mZoom);
        g->DrawImageTransformedF(image, transform, width * 0.5f - 0.5f, height * 0.5f - 0.5f);
    } else {
        g->DrawImage(image, (width - image->GetCelWidth()) / 2, (height - image->GetCelHeight()) / 2);
    }
    g->SetColorizeImages(true);
    // Alpha is 255 minus sin(fade·π)·255, so the cover is opaque at 0 and 1 and clear at 0.5; at
    // 0.25 the alpha is 255 − 180 = 75.
    const int alpha = 255 - int(std::sin(double(mFade.mCurrent) * 3.1415925) * 255.0);
    g->SetColor(mCoverColor.mRed, mCoverColor.mGreen, mCoverColor.mBlue, alpha);
    g->FillRect(0, 0, width, height);
    g->PopState();
}

void LogoSequence::Skip()
{
    mHold = 0.0f;
    // A fade of 0.3 jumps to 0.7, which looks the same on the way out; a fade already past 0.5 is
    // left alone.
    if (mFade.mCurrent <= 0.5f)
        mFade.mCurrent = 1.0f - mFade.mCurrent;
}
