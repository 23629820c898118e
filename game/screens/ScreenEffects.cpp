/*
 * Small screen effects. A list of named emitters glows until stopped. Self-timed effects (a flash,
 * a falling leaf, a fluid stream, banner text and an expanding image) return kFinished from Update
 * when done, and a dust cloud of drifting motes steps by frames. The emitter list and the dust
 * take a frame count, while each self-timed effect advances kEffectTick per call. Flare-based
 * drawing goes through DrawFlareGlow, which saves and restores the graphics state around each
 * draw. For emitters and bursts, substrings in the name pick the colour and size.
 */
#include "game/screens/ScreenEffects.h"

#include "framework/files/Transform2D.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/FastMath.h"
#include "game/effects/RandomFunctions.h"
#include "game/screens/Callbacks.h"

#include <algorithm>
#include <cmath>

using namespace Zorva;

namespace {

// Time added per update step. A flash ends at 0.6, which takes 60 updates.
constexpr float kEffectTick = 0.01f;

Image* FlareImage()
{
    return GetImageById("IMAGE_GFX_FLARE");
}

void DrawFlareGlow(Graphics* g, float x, float y, float scale, const Color& color)
{
    Image* flare = FlareImage();
    // Nothing is drawn without the flare image, at a scale of zero or less, or with a transparent
    // colour.
    if (flare == nullptr || scale <= 0 || color.mAlpha <= 0)
        return;
    g->PushState();
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    g->SetColor(color);
    Transform2D transform;
    transform.Scale(scale, scale);
    transform.Translate(x, y);
    g->DrawImageTransformedF(flare, transform, 0, 0);
    g->PopState();
}

int UnitAlpha(float a)
{
    // Maps 0..1 to 0..255 and clamps out-of-range input. For example, 0.5 gives 127 and 1.4 gives
    // 255.
    return int(std::clamp(a, 0.0f, 1.0f) * 255);
}

// The light an emitter shows until the particle library draws it: warm for fires, cold
// for water and glows, none for fog and smoke.
bool EmitterLook(const std::string& name, Color& color, float& scale)
{
    // The order of tests matters. "fog", "smoke" and "river" win over every other word, and a
    // "fire" name containing "water" takes the cold colour instead of the warm one.
    if (name.find("fog") != std::string::npos || name.find("smoke") != std::string::npos ||
        name.find("river") != std::string::npos)
        return false;
    if (name.find("fire") != std::string::npos) {
        color = name.find("water") != std::string::npos ? Color(120, 200, 255, 120) : Color(255, 170, 60, 150);
        scale = 0.9f;
    } else if (name.find("glow") != std::string::npos) {
        color = Color(255, 240, 170, 170);
        scale = 2.4f;
    } else {
        color = Color(140, 220, 255, 170);
        scale = 0.8f;
    }
    return true;
}

} // namespace

// Duplicates of the same name and place are allowed; each one is a separate glow.
void ScreenEmitterList::Spawn(const std::string& name, float x, float y)
{
    Emitter emitter;
    emitter.mName = name;
    emitter.mX = x;
    emitter.mY = y;
    mEmitters.push_back(emitter);
}

void ScreenEmitterList::StopAll(bool immediately)
{
    // Clearing removes the glows at once. Otherwise each emitter is marked to fade out over later
    // updates.
    if (immediately)
        mEmitters.clear();
    else
        for (Emitter& emitter : mEmitters)
            emitter.mStopping = true;
}

void ScreenEmitterList::Update(float frames)
{
    for (Emitter& emitter : mEmitters) {
        // While stopping, an emitter loses 0.02 of fade per frame, so a fade of 1 reaches 0 after
        // 50 frames.
        emitter.mAge += frames * kEffectTick;
        if (emitter.mStopping)
            emitter.mFade -= frames * 0.02f;
    }
    // Emitters whose fade has reached 0 are dropped here, after aging.
    std::erase_if(mEmitters, [](const Emitter& emitter) { return emitter.mFade <= 0; });
}

void ScreenEmitterList::Draw(Graphics* g)
{
    for (const Emitter& emitter : mEmitters) {
        Color color;
        float scale = 1;
        if (!EmitterLook(emitter.mName, color, scale))
            continue;
        // Adding mX to the phase keeps emitters at different x positions from flickering in step.
        const float flicker = 0.8f + 0.2f * FastSin(emitter.mAge * 9 + emitter.mX);
        color.mAlpha = int(color.mAlpha * flicker * emitter.mFade);
        DrawFlareGlow(g, emitter.mX, emitter.mY, scale * (0.9f + 0.1f * flicker), color);
    }
}

void AddPyroBurst(GfxManager* list, const std::string& name, float x, float y)
{
    // With a null list, the burst is not made at all.
    if (list != nullptr)
        list->Add(MakePyroBurst(name, x, y));
}

// The first matching word wins; otherwise the burst is a white flash at scale 0.6. "group" and
// "flower" keep white and only grow. The caller owns the returned effect.
gfxBase* MakePyroBurst(const std::string& name, float x, float y)
{
    Color color(255, 255, 255, 255);
    float scale = 0.6f;
    if (name.find("smoke") != std::string::npos) {
        color = Color(200, 200, 190, 140);
        scale = 0.5f;
    } else if (name.find("flick") != std::string::npos) {
        color = Color(255, 255, 200, 200);
        scale = 0.35f;
    } else if (name.find("group") != std::string::npos || name.find("flower") != std::string::npos) {
        scale = 2.0f;
    } else if (name.find("build") != std::string::npos) {
        color = Color(255, 230, 150, 255);
        scale = 1.4f;
    }
    return new ScreenFlareFlash(x, y, scale, color);
}

ScreenFlareFlash::ScreenFlareFlash(float x, float y, float scale, const Color& color)
    : mX(x), mY(y), mScale(scale), mColor(color)
{
}

int ScreenFlareFlash::Update()
{
    mTime += kEffectTick;
    // The flash ends after 60 updates.
    return mTime >= 0.6f ? kFinished : 0;
}

void ScreenFlareFlash::Draw(Graphics* g)
{
    // k rises from 0 to 1 over the first 0.15, then falls back to 0 at 0.6. For example, at a time
    // of 0.375, k is 0.5, so the alpha halves and the size is 0.8 of mScale.
    const float k = mTime < 0.15f ? mTime / 0.15f : (0.6f - mTime) / 0.45f;
    Color color = mColor;
    color.mAlpha = int(color.mAlpha * std::clamp(k, 0.0f, 1.0f));
    DrawFlareGlow(g, mX, mY, mScale * (0.6f + 0.4f * k), color);
}

ScreenFallingLeaf::ScreenFallingLeaf(float x, float y, float life) : mX(x), mY(y), mLife(life)
{
    static const char* const kLeaves[] = {"IMAGE_GFX_LEAF1", "IMAGE_GFX_LEAF2", "IMAGE_GFX_LEAF3"};
    // The leaf picks one of three images and a random sway phase and speed.
    mImage = GetImageById(kLeaves[RandomBelow(3)]);
    mPhase = RandomFloatUpTo(6.28f);
    mSpin = RandomFloat(0.6f, 1.2f);
}

int ScreenFallingLeaf::Update()
{
    mAge += kEffectTick;
    mY += 0.7f;
    // The leaf sways sideways on the sine while drifting 0.2 left per update on average.
    mX += FastSin(mAge * mSpin * 2 + mPhase) * 0.9f - 0.2f;
    return mAge >= mLife ? kFinished : 0;
}

void ScreenFallingLeaf::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    g->PushState();
    const float left = mLife - mAge;
    // Only the last unit of life fades. For example, 0.25 left gives alpha 63.
    if (left < 1) {
        g->SetColorizeImages(true);
        g->SetColor(255, 255, 255, UnitAlpha(left));
    }
    Transform2D transform;
    // The tilt follows the same sine as the sway, so the leaf leans the way it moves.
    transform.RotateRad(FastSin(mAge * mSpin * 2 + mPhase) * 0.8f);
    transform.Translate(mX, mY);
    g->DrawImageTransformedF(mImage, transform, 0, 0);
    g->PopState();
}

// The stream takes ownership of the callback and deletes it here if it never fired.
ScreenFluidStream::ScreenFluidStream(float x0, float y0, float x1, float y1, float speed, baseCallback* callback)
    : mX0(x0), mY0(y0), mX1(x1), mY1(y1), mSpeed(speed), mCallback(callback)
{
}

ScreenFluidStream::~ScreenFluidStream()
{
    delete mCallback;
}

void ScreenFluidStream::PointAt(float t, float& x, float& y) const
{
    // The arc height varies inversely with speed, with a floor of 0.1 to avoid dividing by zero.
    // At speed 2, the lift is 60, reached at t = 0.5.
    const float lift = 120 / std::max(mSpeed, 0.1f);
    x = mX0 + (mX1 - mX0) * t;
    y = mY0 + (mY1 - mY0) * t - std::sin(t * 3.14159265f) * lift;
}

int ScreenFluidStream::Update()
{
    // At speed 1.5, t gains 0.01 per update, and the stream ends after about 100 updates.
    mT += kEffectTick * mSpeed / 1.5f;
    if (mT < 1)
        return 0;
    if (mCallback != nullptr) {
        baseCallback* callback = mCallback;
        // The callback is cleared before Invoke, so it fires once and the destructor cannot delete
        // it again.
        mCallback = nullptr;
        callback->Invoke();
        delete callback;
    }
    return kFinished;
}

void ScreenFluidStream::Draw(Graphics* g)
{
    // The head of the stream trails up to 8 glows, each 0.025 behind, smaller and fainter. Glows
    // before the start of the path are skipped.
    for (int i = 0; i < 8; ++i) {
        const float t = mT - i * 0.025f;
        if (t < 0)
            break;
        float x = 0, y = 0;
        PointAt(t, x, y);
        DrawFlareGlow(g, x, y, 0.5f - i * 0.05f, Color(150, 230, 255, 230 - i * 25));
    }
}

ScreenBannerText::ScreenBannerText(const std::string& text, Font* font, int x, int y, const Color& color, int hold)
    : mText(text), mFont(font), mX(x), mY(y), mHold(hold), mColor(color)
{
}

int ScreenBannerText::Update()
{
    // The banner lives for hold + 100 updates.
    return ++mTick >= mHold + 100 ? kFinished : 0;
}

void ScreenBannerText::Draw(Graphics* g)
{
    if (mFont == nullptr || mText.empty())
        return;
    // The banner fades in over 40 ticks and out over 100 after the hold. With a hold of 200, both
    // tick 20 and tick 250 give alpha 0.5.
    const float in = std::min(1.0f, mTick / 40.0f);
    const float out = mTick > mHold ? 1 - (mTick - mHold) / 100.0f : 1;
    const float alpha = std::clamp(std::min(in, out), 0.0f, 1.0f);
    g->PushState();
    g->SetFont(mFont);
    const int width = g->StringWidth(mText);
    const int y = mY + mFont->GetAscent() / 2;
    // A dark shadow, offset by (2, 3), is drawn under the centred text.
    g->SetColor(30, 20, 10, int(alpha * 180));
    g->DrawString(mText, mX - width / 2 + 2, y + 3);
    Color color = mColor;
    color.mAlpha = int(color.mAlpha * alpha);
    g->SetColor(color);
    g->DrawString(mText, mX - width / 2, y);
    g->PopState();
}

ScreenImageExpand::ScreenImageExpand(Image* image, float centreX, float centreY, float start, float end, float speed)
    : mImage(image), mX(centreX), mY(centreY), mStart(start), mEnd(end), mSpeed(speed)
{
}

int ScreenImageExpand::Update()
{
    mT += kEffectTick * mSpeed;
    return mT >= 1 ? kFinished : 0;
}

void ScreenImageExpand::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    // The image fades out as its scale moves from mStart to mEnd.
    g->SetColor(255, 255, 255, UnitAlpha(1 - mT));
    Transform2D transform;
    const float scale = mStart + (mEnd - mStart) * mT;
    transform.Scale(scale, scale);
    transform.Translate(mX, mY);
    g->DrawImageTransformedF(mImage, transform, 0, 0);
    g->PopState();
}

ScreenDustCloud::ScreenDustCloud(int x, int y, int width, int height, int count, const std::string& imageId)
    : mX(x), mY(y), mWidth(width), mHeight(height), mImage(GetImageById(imageId))
{
    // Each mote starts somewhere in the width-by-height box with a slow random drift.
    for (int i = 0; i < count; ++i) {
        Mote mote;
        mote.mX = RandomFloatUpTo(float(width));
        mote.mY = RandomFloatUpTo(float(height));
        mote.mVX = RandomFloat(-0.15f, 0.15f);
        mote.mVY = RandomFloat(-0.12f, 0.05f);
        mote.mPhase = RandomFloatUpTo(6.28f);
        mMotes.push_back(mote);
    }
}

void ScreenDustCloud::Update(float frames)
{
    for (Mote& mote : mMotes) {
        mote.mX += mote.mVX * frames;
        mote.mY += mote.mVY * frames;
        mote.mPhase += frames * 0.03f;
        // Motes leaving the box wrap to the opposite edge, so the cloud never thins out.
        if (mote.mX < 0)
            mote.mX += float(mWidth);
        if (mote.mX > float(mWidth))
            mote.mX -= float(mWidth);
        if (mote.mY < 0)
            mote.mY += float(mHeight);
        if (mote.mY > float(mHeight))
            mote.mY -= float(mHeight);
    }
}

void ScreenDustCloud::DrawAt(Graphics* g, int x, int y)
{
    if (mImage == nullptr)
        return;
    g->PushState();
    g->SetDrawMode(1);
    g->SetColorizeImages(true);
    for (const Mote& mote : mMotes) {
        // The pulse gives each mote an alpha from 0 to 180 on its own phase, and the image is
        // centred on the mote relative to (x, y).
        g->SetColor(255, 255, 230, int((FastSin(mote.mPhase) + 1) * 90));
        g->DrawImageF(mImage, x + mote.mX - mImage->GetWidth() / 2, y + mote.mY - mImage->GetHeight() / 2);
    }
    g->PopState();
}
